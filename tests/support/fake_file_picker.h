#pragma once

#include "platform/file_picker.h"

#include <QList>

#include <optional>

namespace testsupport {

// Stands in for the platform's file picker while it lives: answers with the
// queued paths in order (none = the user cancelled; an empty queue cancels
// too) and records every request.
class FakeFilePicker : public FilePicker {
public:
    struct Request {
        bool save = false;
        FilePickerOptions options;
    };

    FakeFilePicker() { FilePicker::install(this); }
    ~FakeFilePicker() override { FilePicker::install(nullptr); }
    FakeFilePicker(const FakeFilePicker&) = delete;
    FakeFilePicker& operator=(const FakeFilePicker&) = delete;

    void answer(std::optional<QString> path) { m_answers.append(std::move(path)); }
    const QList<Request>& requests() const { return m_requests; }

    QCoro::Task<std::optional<QString>> pickSaveFile(QWidget*, FilePickerOptions options) override
    {
        return respond(true, std::move(options));
    }
    QCoro::Task<std::optional<QString>> pickOpenFile(QWidget*, FilePickerOptions options) override
    {
        return respond(false, std::move(options));
    }

private:
    QCoro::Task<std::optional<QString>> respond(bool save, FilePickerOptions options)
    {
        m_requests.append(Request{save, options});
        std::optional<QString> path = m_answers.isEmpty() ? std::nullopt : m_answers.takeFirst();
        co_return path;
    }

    QList<std::optional<QString>> m_answers;
    QList<Request> m_requests;
};

} // namespace testsupport
