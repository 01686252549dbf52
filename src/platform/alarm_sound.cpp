#include "platform/alarm_sound.h"

#include "alarm_audio_module_path.h"

#include "platform/module_loader.h"

#include <stdexcept>

// The application's sounds are compiled into the library as resources; a
// static library needs them registered by hand (outside any namespace).
static void ensureAssetsRegistered()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(app_assets);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

using AlarmPlayerFactory = AlarmPlayer* (*)(const QString&);

// The audio module's entry, loaded once on first use; null when it cannot
// be loaded. The module stays loaded: its players may live until the end.
AlarmPlayerFactory alarmAudioEntry()
{
    static const AlarmPlayerFactory entry = reinterpret_cast<AlarmPlayerFactory>(module_loader::resolveEntry(
        module_loader::candidates(QStringLiteral("alarm_audio"), QStringLiteral(OVENLARK_ALARM_AUDIO_MODULE)),
        "ovenlark_create_alarm_player"));
    return entry;
}

// Stands in when the audio module is missing: every play fails as a machine
// without sound output does.
class SilentAlarmPlayer : public AlarmPlayer {
public:
    void setLooping(bool) override {}
    void setVolume(double) override {}
    void play(const QString&) override { throw std::runtime_error("No audio output available"); }
    void stop() override {}
    void release() override {}
};

} // namespace

std::unique_ptr<AlarmPlayer> AlarmSound::createPlayer(const QString& playerId)
{
    ensureAssetsRegistered();
    if (AlarmPlayerFactory create = alarmAudioEntry())
        return std::unique_ptr<AlarmPlayer>(create(playerId));
    return std::make_unique<SilentAlarmPlayer>();
}

QString AlarmSound::resourcePath(const QString& asset) { return QStringLiteral(":/assets/") + asset; }
