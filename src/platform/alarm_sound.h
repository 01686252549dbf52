#pragma once

#include "helpers/installable.h"

#include <QString>

#include <memory>

// One player of an application sound asset. It exists while it is wanted and
// is released and dropped afterwards.
class AlarmPlayer {
public:
    virtual ~AlarmPlayer() = default;
    virtual void setLooping(bool looping) = 0;
    virtual void setVolume(double volume) = 0; // 0.0 .. 1.0
    // Plays an asset ("ringtone/ring1.wav", under the application's "assets/"
    // folder). Throws std::runtime_error when it cannot be played.
    virtual void play(const QString& asset) = 0;
    virtual void stop() = 0;
    // Gives back the audio resources; the player is not used afterwards.
    virtual void release() = 0;
};

// Makes the players of application sounds (QtMultimedia on the desktop).
class AlarmSound : public Installable<AlarmSound> {
public:
    virtual ~AlarmSound() = default;
    virtual std::unique_ptr<AlarmPlayer> createPlayer(const QString& playerId);

    // The resource path of an asset: ":/assets/" followed by the asset name.
    static QString resourcePath(const QString& asset);
};
