// The alarm's sound output over QSoundEffect, built as a module of its own:
// Qt Multimedia and the sound server's libraries (a dozen of them) load when
// the first alarm player is made, never at start-up. The application finds
// it through AlarmSound::createPlayer.
#include "platform/alarm_sound.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace {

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
        // The path AlarmSound::resourcePath gives (the resources are the application's).
        const QString path = QStringLiteral(":/assets/") + asset;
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

// The module's one entry: a new player, owned by the caller.
extern "C" Q_DECL_EXPORT AlarmPlayer* ovenlark_create_alarm_player(const QString& playerId)
{
    return new SoundEffectPlayer(playerId);
}
