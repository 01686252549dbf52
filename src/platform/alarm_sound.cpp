#include "platform/alarm_sound.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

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

AlarmSound* g_installed = nullptr;

// A WAV asset played through QSoundEffect (loops without gaps).
class SoundEffectPlayer : public AlarmPlayer {
public:
    explicit SoundEffectPlayer(const QString& playerId)
    {
        m_effect = std::make_unique<QSoundEffect>();
        m_effect->setObjectName(playerId);
    }

    void setLooping(bool looping) override
    {
        if (m_effect)
            m_effect->setLoopCount(looping ? int(QSoundEffect::Infinite) : 1);
    }

    void setVolume(double volume) override
    {
        if (m_effect)
            m_effect->setVolume(float(volume));
    }

    void play(const QString& asset) override
    {
        if (!m_effect)
            throw std::runtime_error("The player has been released");
        ensureAssetsRegistered();
        const QString path = AlarmSound::resourcePath(asset);
        if (!QFile::exists(path))
            throw std::runtime_error(("Sound asset not found: " + asset).toStdString());
        if (QMediaDevices::defaultAudioOutput().isNull())
            throw std::runtime_error("No audio output device");
        m_effect->setSource(QUrl(QStringLiteral("qrc") + path));
        if (m_effect->status() == QSoundEffect::Error)
            throw std::runtime_error(("Sound asset cannot be decoded: " + asset).toStdString());
        m_effect->play();
    }

    void stop() override
    {
        if (m_effect)
            m_effect->stop();
    }

    void release() override { m_effect.reset(); }

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace

std::unique_ptr<AlarmPlayer> AlarmSound::createPlayer(const QString& playerId)
{
    return std::make_unique<SoundEffectPlayer>(playerId);
}

QString AlarmSound::resourcePath(const QString& asset)
{
    return QStringLiteral(":/assets/") + asset;
}

AlarmSound& AlarmSound::current()
{
    static AlarmSound real;
    return g_installed ? *g_installed : real;
}

void AlarmSound::install(AlarmSound* sound) { g_installed = sound; }
