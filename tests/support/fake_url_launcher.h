#pragma once

#include "platform/url_launcher.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <stdexcept>
#include <utility>

namespace testsupport {

// Stands in for the system's link handler while it lives: records every link
// it is asked to open and answers per link (opens it, refuses it, or fails).
class FakeUrlLauncher : public UrlLauncher {
public:
    enum class Answer { open, refuse, raise };

    FakeUrlLauncher() { UrlLauncher::install(this); }
    ~FakeUrlLauncher() override { UrlLauncher::install(nullptr); }
    FakeUrlLauncher(const FakeUrlLauncher&) = delete;
    FakeUrlLauncher& operator=(const FakeUrlLauncher&) = delete;

    // Links whose text begins with `prefix` get `answer` (the latest matching
    // rule wins); every other link gets `defaultAnswer`.
    void answer(const QString& prefix, Answer answer) { m_rules.append({prefix, answer}); }
    Answer defaultAnswer = Answer::open;

    bool openUrl(const QUrl& url) override
    {
        opened << url;
        Answer a = defaultAnswer;
        const QString text = url.toString(QUrl::FullyEncoded);
        for (const auto& [prefix, ruleAnswer] : m_rules) {
            if (text.startsWith(prefix))
                a = ruleAnswer;
        }
        if (a == Answer::raise)
            throw std::runtime_error("The link handler failed.");
        return a == Answer::open;
    }

    QList<QUrl> opened; // every link asked for, in order

private:
    QList<std::pair<QString, Answer>> m_rules;
};

} // namespace testsupport
