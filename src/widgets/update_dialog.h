#pragma once

// The update dialog: offered ("Update Available", with "Later") or forced
// ("Update Required"), the latest version, the release notes, the download
// progress and its failure. It shows an UpdateDialogModel.

#include "services/update_service.h"
#include "widgets/adaptive_dialog.h"
#include "widgets/app_buttons.h"

#include <memory>

class AppButtonBase;
class PlainLabel;
class QProgressBar;
class QWidget;

class UpdateDialog : public AppDialog {
    Q_OBJECT
public:
    UpdateDialog(std::shared_ptr<UpdateDialogModel> model, double windowWidth, QWidget* parent = nullptr);

    const std::shared_ptr<UpdateDialogModel>& model() const { return m_model; }
    AppButtonBase* laterButton() const { return m_later; }
    AppButtonBase* downloadButton() const { return m_download; }
    PlainLabel* titleLabel() const { return m_title; }
    PlainLabel* errorLabel() const { return m_error; }
    PlainLabel* progressLabel() const { return m_progressText; }
    QProgressBar* progressBar() const { return m_progress; }
    QWidget* notConfiguredLabel() const { return m_notConfigured; }

    // The UI's presenter of the update service (on the root navigator).
    static void installPresenter();

public slots:
    // A tap outside, Escape: only when the dialog may be dismissed.
    void reject() override;

private:
    void refresh();

    std::shared_ptr<UpdateDialogModel> m_model;
    PlainLabel* m_title = nullptr;
    QWidget* m_progressBox = nullptr;
    QProgressBar* m_progress = nullptr;
    PlainLabel* m_progressText = nullptr;
    PlainLabel* m_error = nullptr;
    QWidget* m_notConfigured = nullptr;
    AppButtonBase* m_later = nullptr;
    AppButtonBase* m_download = nullptr;
    AppButtonHandler m_laterHandler;
    AppButtonHandler m_downloadHandler;
};
