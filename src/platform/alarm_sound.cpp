#include "platform/alarm_sound.h"

#include "alarm_audio_module_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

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

// The folder of the binary this code is part of (the application module
// beside which the audio module is shipped), else the executable's folder.
QString alarmModuleFolder()
{
#if defined(Q_OS_UNIX)
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&alarmModuleFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}

// The audio module's entry, loaded once on first use; null when it cannot
// be loaded. The module stays loaded: its players may live until the end.
AlarmPlayerFactory alarmAudioEntry()
{
    static const AlarmPlayerFactory entry = []() -> AlarmPlayerFactory {
        QStringList candidates{QDir(alarmModuleFolder()).filePath(QStringLiteral("alarm_audio")),
                               QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("alarm_audio"))};
        candidates << QStringLiteral(OVENLARK_ALARM_AUDIO_MODULE);
        for (const QString& path : candidates) {
            auto* library = new QLibrary(path); // never unloaded
            if (auto create = reinterpret_cast<AlarmPlayerFactory>(library->resolve("ovenlark_create_alarm_player")))
                return create;
            delete library;
        }
        return nullptr;
    }();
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
