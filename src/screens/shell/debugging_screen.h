#pragma once

#include <QWidget>

// The page behind the "/debugging" route. The role rules refuse that route to
// every role, so nothing in the console shows it; it is an empty page.
class DebuggingScreen : public QWidget {
    Q_OBJECT
public:
    explicit DebuggingScreen(QWidget* parent = nullptr);
};
