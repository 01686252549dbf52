/*
 * Both doubles keep every observation in public fields that the test reads and sets directly. The
 * notifier records each set-up and each shown notification, storing the notification's click
 * callback so the test can fire it later. Counters make the next set-ups or shows fail, and delays
 * keep them suspended. Each alarm player writes its setters, play and stop into fields of the
 * sound that created it, so the fields describe all players together. A shared counter tracks the
 * players still alive.
 */
#pragma once

// Test doubles of the desktop notification service and of the alarm sound.
// Each installs itself for its lifetime:
//
//   testsupport::FakeDesktopNotifier notifier;   // DesktopNotifier::current()
//   notifier.failSetups = 1;                     // the next set-up fails
//   ... notifier.shown ...; notifier.click("quorvel-order-o1");
//
//   testsupport::FakeAlarmSound sound;           // AlarmSound::current()
//   sound.failPlay = true; ... sound.playing ...

#include "platform/alarm_sound.h"
#include "platform/desktop_notifier.h"
#include "helpers/async.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace testsupport {

class FakeDesktopNotifier : public DesktopNotifier {
public:
    struct Shown {
        QString identifier;
        QString title;
        QString body;
        std::function<void()> onClick;
    };

    FakeDesktopNotifier() { DesktopNotifier::install(this); }
    ~FakeDesktopNotifier() override { DesktopNotifier::install(nullptr); }

    QStringList setupAppNames; // one entry per set-up started
    int setupsRunning = 0;
    int failSetups = 0;        // the next n set-ups fail
    int setupDelayMs = 0;
    int showDelayMs = 0;
    int failShows = 0;         // the next n notifications fail
    QSet<QString> failingIdentifiers;
    QList<Shown> shown;
    int showsStarted = 0;

    // The name is recorded and setupsRunning is raised before any await, so a test can see a
    // set-up in flight while setupDelayMs keeps it suspended. Failure is decided only after the
    // delay, so failSetups set during the wait still applies. With failSetups 2, the next two
    // set-ups throw and the third succeeds.
    QCoro::Task<void> setup(QString appName) override
    {
        setupAppNames.append(appName);
        ++setupsRunning;
        if (setupDelayMs > 0)
            co_await delayMs(setupDelayMs);
        --setupsRunning;
        if (failSetups > 0) {
            --failSetups;
            throw std::runtime_error("Notification service unavailable");
        }
    }

    QCoro::Task<void> show(QString identifier, QString title, QString body, std::function<void()> onClick) override
    {
        ++showsStarted;
        if (showDelayMs > 0)
            co_await delayMs(showDelayMs);
        // A failing identifier throws on every show without needing failShows. When failShows is
        // positive it is spent even if the identifier alone would have failed.
        if (failShows > 0 || failingIdentifiers.contains(identifier)) {
            if (failShows > 0)
                --failShows;
            throw std::runtime_error("Notification refused");
        }
        // Only successful shows are stored; showsStarted also counts the ones that threw or are
        // still waiting.
        shown.append(Shown{identifier, title, body, std::move(onClick)});
    }

    QStringList identifiers() const
    {
        QStringList out;
        for (const Shown& s : shown)
            out.append(s.identifier);
        return out;
    }
    QStringList titles() const
    {
        QStringList out;
        for (const Shown& s : shown)
            out.append(s.title);
        return out;
    }
    // Clicks the last notification shown with `identifier`; false when none.
    bool click(const QString& identifier) const
    {
        // Searching from the end makes the newest notification with a repeated identifier the one
        // clicked. True is returned even when that entry has no callback.
        for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
            if (it->identifier == identifier) {
                if (it->onClick)
                    it->onClick();
                return true;
            }
        }
        return false;
    }
};

class FakeAlarmSound : public AlarmSound {
public:
    FakeAlarmSound() { AlarmSound::install(this); }
    ~FakeAlarmSound() override { AlarmSound::install(nullptr); }

    bool failPlay = false;
    // What the players did, over all players.
    int created = 0;
    int released = 0;
    int plays = 0;
    bool playing = false;
    bool looping = false;
    double volume = -1;
    QString lastPlayerId;
    QString lastAsset;

    // Players alive (created and not yet destroyed).
    int alive() const { return *m_alive; }

    // Every player shares m_alive with the sound, so alive() is players created minus players
    // destroyed.
    std::unique_ptr<AlarmPlayer> createPlayer(const QString& playerId) override
    {
        ++created;
        lastPlayerId = playerId;
        return std::make_unique<Player>(this);
    }

private:
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    class Player : public AlarmPlayer {
    public:
        explicit Player(FakeAlarmSound* sound)
            : m_sound(sound)
            , m_alive(sound->m_alive)
        {
            ++*m_alive;
        }
        ~Player() override { --*m_alive; }
        void setLooping(bool looping) override { m_sound->looping = looping; }
        void setVolume(double volume) override { m_sound->volume = volume; }
        // lastAsset is written before the failure check, so a failed play still records the asset;
        // plays and playing change only when no exception is thrown.
        void play(const QString& asset) override
        {
            m_sound->lastAsset = asset;
            if (m_sound->failPlay)
                throw std::runtime_error("No audio output device");
            ++m_sound->plays;
            m_sound->playing = true;
        }
        void stop() override { m_sound->playing = false; }
        // Only counts the call: playing is left as it is, and alive() drops only when the player
        // object is destroyed.
        void release() override { ++m_sound->released; }

    private:
        FakeAlarmSound* m_sound;
        std::shared_ptr<int> m_alive;
    };
};

} // namespace testsupport
