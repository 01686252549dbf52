/*
 * Builds the head of a dialog in one of two layouts: the centred column made by the public
 * constructor (badge, title, a hidden subject line, message) and the left-aligned row made by
 * row() (badge widget, wrapping title, optional close button, hidden message). DialogBadge's
 * factories supply the colours and glyph that the constructor passes to
 * AdaptiveDialog::headerIcon. Sizes and gaps come from AdaptiveDialog's metrics for the window
 * width w. setMessage and setSubject fill the lines later and show them only when non-empty.
 */
#include "widgets/dialog_header.h"

#include "theme/app_theme.h"
#include "widgets/adaptive_dialog.h"

#include "widgets/app_buttons.h"
#include "widgets/plain_label.h"
#include "theme/glyphs/actions_glyphs.h"
#include "theme/glyphs/messages_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The no-argument form uses the delete glyph; the overload keeps the same colours with another
// glyph.
DialogBadge DialogBadge::danger() { return danger(glyph::Delete); }

DialogBadge DialogBadge::danger(const AppIcon& glyph)
{
    // Values follow DialogBadge's field order: fill, border, glyph, glyph colour, small; small
    // stays false.
    return {QColor(0xFE, 0xE2, 0xE2), QColor(0xFE, 0xCA, 0xCA), glyph, AppColors::error, false};
}

DialogBadge DialogBadge::info() { return info(glyph::Info); }

DialogBadge DialogBadge::info(const AppIcon& glyph)
{
    return {QColor(0xFF, 0xEF, 0xEA), QColor(0xFF, 0xD4, 0xC7), glyph, AppColors::primary, false};
}

DialogHeader::DialogHeader(double w, const QString& title, const QString& message, std::optional<DialogBadge> badge,
                           QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DialogHeader"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Without a badge no title spacing is added, so the title starts flush at the top.
    if (badge) {
        col->addWidget(AdaptiveDialog::headerIcon(w, badge->fill, badge->border, badge->glyph, badge->glyphColor,
                                                  badge->small),
                       0, Qt::AlignHCenter);
        col->addSpacing(int(AdaptiveDialog::titleSpacing(w)));
    }
    m_title = AdaptiveDialog::titleLabel(w, title);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    col->addWidget(m_title);
    // Built hidden with empty text, so setSubject only has to fill it and show it between title
    // and message.
    m_subject = AdaptiveDialog::titleLabel(w, QString());
    m_subject->setObjectName(QStringLiteral("dialogSubject"));
    // Example: at w = 800 the subject uses size 14, at w = 600 size 15, weight 800 either way.
    m_subject->setFont(appFont(w >= 768 ? 14 : 15, 800));
    m_subject->hide();
    col->addWidget(m_subject);
    m_message = AdaptiveDialog::messageLabel(w, message);
    m_message->setObjectName(QStringLiteral("dialogMessage"));
    // The spacer stays in the column even while the message is hidden, so a later setMessage needs
    // no new spacing.
    col->addSpacing(int(AdaptiveDialog::messageSpacing(w)));
    col->addWidget(m_message);
    m_message->setVisible(!message.isEmpty());
}

// Used only by row(): it leaves every label pointer null for row() to fill, and m_subject stays
// null.
DialogHeader::DialogHeader(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DialogHeader"));
}

// Here the badge is a ready widget placed as it is, and the gap between the title row and the
// message is the column's spacing rather than a spacer.
DialogHeader* DialogHeader::row(double w, const QString& title, QWidget* badge, std::function<void()> onClose,
                                QWidget* parent)
{
    auto* header = new DialogHeader(parent);
    auto* col = new QVBoxLayout(header);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(int(AdaptiveDialog::messageSpacing(w)));
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    if (badge)
        head->addWidget(badge);
    // A PlainLabel set up here instead of AdaptiveDialog::titleLabel, so it wraps and takes the
    // row's stretch (factor 1), pushing the close button to the right edge.
    header->m_title = new PlainLabel(title);
    header->m_title->setObjectName(QStringLiteral("dialogTitle"));
    header->m_title->setFont(appFont(AdaptiveDialog::titleFontSize(w), 900));
    setTextColor(header->m_title, AppColors::text);
    header->m_title->setWordWrap(true);
    head->addWidget(header->m_title, 1);
    if (onClose) {
        // The lambda holds its own copy of onClose, so the button keeps the callback after row()
        // returns.
        auto* close = new AppIconButton(glyph::Close, [onClose] { onClose(); });
        close->setToolTip(QStringLiteral("Close"));
        close->setObjectName(QStringLiteral("closeButton"));
        head->addWidget(close);
        header->m_close = close;
    }
    col->addLayout(head);
    header->m_message = AdaptiveDialog::messageLabel(w, QString());
    header->m_message->setObjectName(QStringLiteral("dialogMessage"));
    header->m_message->setAlignment(Qt::AlignLeft);
    header->m_message->hide();
    col->addWidget(header->m_message);
    return header;
}

void DialogHeader::setSubject(const QString& subject)
{
    // Headers made by row() have no subject label, so the call does nothing there.
    if (!m_subject)
        return;
    m_subject->setText(subject);
    m_subject->setVisible(!subject.isEmpty());
}

void DialogHeader::setMessage(const QString& message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}
