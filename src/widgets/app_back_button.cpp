/*
 * An icon button with a 20×20 back arrow whose press awaits the nearest navigator's maybePop; with
 * no navigator found the press does nothing.
 */
#include "widgets/app_back_button.h"

#include "widgets/app_navigator.h"
#include "theme/glyphs/actions_glyphs.h"

AppBackButton::AppBackButton(QWidget* parent)
    : AppIconButton(glyph::ArrowBack, {}, parent)
{
    setIconSize(QSize(20, 20));
    setToolTip(QStringLiteral("Back"));
    setOnPressed([this]() -> QCoro::Task<void> {
        if (AppNavigator* nav = AppNavigator::of(this))
            co_await nav->maybePop();
    });
}
