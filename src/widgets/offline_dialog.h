#pragma once

// The blocking "No internet connection" dialog. Only its button closes it:
// not a tap outside, not Escape, not a later online report.

#include "widgets/adaptive_dialog.h"

class AppButtonBase;

class OfflineDialog : public AppDialog {
    Q_OBJECT
public:
    explicit OfflineDialog(double windowWidth, QWidget* parent = nullptr);

    AppButtonBase* connectButton() const { return m_connect; }

    // The UI's presenter of the connectivity service (on the root navigator).
    static void installPresenter();

public slots:
    void reject() override {} // Escape never closes it

private:
    AppButtonBase* m_connect = nullptr;
};
