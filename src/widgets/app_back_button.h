#pragma once

#include "widgets/app_buttons.h"

// The app bar's back button: closes the current page of the nearest navigator
// when the page lets it.
class AppBackButton : public AppIconButton {
    Q_OBJECT
public:
    explicit AppBackButton(QWidget* parent = nullptr);
};
