/*
 * Stacks three pages in one vertical layout: a spinner, skeleton rows, and a card with a glyph,
 * heading, text and Retry. showPage leaves only the page it is given visible. showLoading,
 * showEmpty and showError set m_kind, pick a page and reveal the widget, and clear() resets the
 * kind and hides it. The accessors answer from m_kind, so text() is empty while loading even if
 * the label still holds the earlier text.
 */
#include "widgets/message_state.h"

#include "widgets/app_buttons.h"
#include "widgets/app_skeleton.h"
#include "widgets/card_panel.h"
#include "widgets/glyph_tile.h"
#include "widgets/keyboard_habits.h"
#include "widgets/labels.h"
#include "widgets/spinner.h"
#include "theme/glyphs/actions_glyphs.h"

#include <QVBoxLayout>


// Shows `widget` where it is placed. One not placed yet (no parent) is not
// shown now: that would open it as a window of its own for a moment, and
// that window takes the activation from the console's window, which does
// not get it back when it is placed. Dropping its explicit hide lets the
// layout that takes it show it.
void MessageState::revealWherePlaced(QWidget* widget)
{
    if (widget->parentWidget())
        widget->show();
    else
        widget->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

MessageState::MessageState(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MessageState"));
    // One page shows at a time; the hidden ones take no room.
    auto* pages = new QVBoxLayout(this);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);

    m_spinnerPage = new QWidget;
    auto* spinnerCol = new QVBoxLayout(m_spinnerPage);
    spinnerCol->setContentsMargins(0, 16, 0, 16);
    m_spinner = new Spinner;
    m_spinner->setObjectName(QStringLiteral("messageStateSpinner"));
    spinnerCol->addWidget(m_spinner, 0, Qt::AlignHCenter);
    pages->addWidget(m_spinnerPage);

    m_skeletonPage = new QWidget;
    m_skeletonPage->setObjectName(QStringLiteral("messageStateSkeleton"));
    auto* skeletonCol = new QVBoxLayout(m_skeletonPage);
    skeletonCol->setContentsMargins(0, 0, 0, 0);
    skeletonCol->setSpacing(12);
    pages->addWidget(m_skeletonPage);

    m_card = new CardPanel(CardPanel::Tone::raised);
    m_card->setObjectName(QStringLiteral("messageStateCard"));
    m_card->setPadding(QMargins(20, 22, 20, 20));
    m_glyph = new GlyphTile(glyph::None, 52, AppColors::withAlpha(AppColors::secondary, 0.25), AppColors::text, 16);
    m_glyph->setObjectName(QStringLiteral("messageStateGlyph"));
    m_glyph->setGlyphSize(26);
    // The glyph and heading start hidden, and setHeading shows them only for a glyph other than
    // None or a non-empty heading.
    m_glyph->hide();
    m_card->bodyLayout()->addWidget(m_glyph, 0, Qt::AlignHCenter);
    m_heading = ui::wrappedLabel(QString(), ui::cardTitleStyle());
    m_heading->setObjectName(QStringLiteral("messageStateHeading"));
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->hide();
    m_card->bodyLayout()->addWidget(m_heading);
    m_text = ui::wrappedLabel(QString(), ui::strongStyle().withColor(AppColors::textMuted));
    m_text->setObjectName(QStringLiteral("messageStateText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_card->bodyLayout()->addWidget(m_text);
    // The button only emits retryRequested, and the owner or a subclass decides what a retry does.
    m_retry = new AppOutlinedButton(retryText, [this] { emit retryRequested(); });
    m_retry->setObjectName(QStringLiteral("messageStateRetry"));
    // Gone as the content it loaded comes: the page holds the focus, and Tab reads into it.
    keyboard_habits::loadsThePage(m_retry);
    m_retry->setAppIcon(glyph::Refresh);
    m_card->bodyLayout()->addWidget(m_retry, 0, Qt::AlignHCenter);
    pages->addWidget(m_card);

    // With a Maximum vertical policy the widget never grows past its size hint, so it takes only
    // the room of the visible page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // showPage(nullptr) hides all three pages, and hide() keeps the widget out of sight until one
    // of the show calls reveals it.
    showPage(nullptr);
    hide();
}

void MessageState::showPage(QWidget* page)
{
    for (QWidget* w : {m_spinnerPage, m_skeletonPage, static_cast<QWidget*>(m_card)})
        w->setVisible(w == page);
}

void MessageState::setSkeletonRows(int rows, int rowHeight)
{
    // A negative count becomes 0, which makes loading use the spinner instead of skeleton rows.
    m_skeletonRows = qMax(0, rows);
    m_rowHeight = rowHeight;
    rebuildSkeleton();
    // If loading already shows, the page is picked again, so a change from 0 rows to some (or
    // back) switches between spinner and skeleton at once.
    if (m_kind == Kind::loading)
        showLoading();
}

void MessageState::rebuildSkeleton()
{
    QLayout* col = m_skeletonPage->layout();
    // Deletes every earlier block and its layout item before adding the new count, so calling with
    // 3 rows and then 2 leaves 2 blocks, not 5.
    while (QLayoutItem* item = col->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_skeletonRows; ++i)
        col->addWidget(AppSkeleton::block(m_rowHeight));
}

void MessageState::setHeading(const QString& heading, AppGlyph glyph)
{
    m_heading->setText(heading);
    m_heading->setVisible(!heading.isEmpty());
    m_glyph->setGlyph(glyph);
    m_glyph->setVisible(glyph != glyph::None);
}

QString MessageState::heading() const { return m_heading->text(); }

// Reports None while the glyph is hidden, so passing this back to setHeading keeps it hidden.
AppGlyph MessageState::headingGlyph() const { return m_glyph->isHidden() ? glyph::None : m_glyph->glyph(); }

void MessageState::showLoading()
{
    m_kind = Kind::loading;
    showPage(m_skeletonRows > 0 ? m_skeletonPage : m_spinnerPage);
    revealWherePlaced(this);
    // The size hint changes with the visible page, and updateGeometry makes the layout resize the
    // widget to it.
    updateGeometry();
}

void MessageState::showEmpty(const QString& text)
{
    m_kind = Kind::empty;
    m_text->setText(text);
    m_retry->hide();
    showPage(m_card);
    revealWherePlaced(this);
    updateGeometry();
}

void MessageState::showError(const QString& text, bool retry)
{
    m_kind = Kind::error;
    m_text->setText(text);
    // Retry shows only for errors with `retry` set; showEmpty always hides it.
    m_retry->setVisible(retry);
    showPage(m_card);
    revealWherePlaced(this);
    updateGeometry();
}

void MessageState::clear()
{
    m_kind = Kind::none;
    m_text->clear();
    hide();
}

QString MessageState::text() const { return m_kind == Kind::empty || m_kind == Kind::error ? m_text->text() : QString(); }

// isHidden rather than isVisible, so the answer holds even while the widget or its parent is off
// screen.
bool MessageState::isRetryShown() const { return m_kind == Kind::error && !m_retry->isHidden(); }
