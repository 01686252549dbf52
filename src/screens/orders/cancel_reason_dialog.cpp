#include "screens/orders/cancel_reason_dialog.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/dialog_header.h"
#include "widgets/app_navigator.h"
#include "widgets/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor cancelDialogRed(0xDC, 0x26, 0x26);
const QColor cancelDialogBrandYellow(0xF6, 0xD6, 0x4A);
const QColor cancelDialogLightGrey(0xD1, 0xD5, 0xDB);
const QColor cancelDialogFieldFill(0xF3, 0xF4, 0xF6);

QColor cancelDialogAlpha(QColor c, double opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

// An empty circle in the light grey of an unselected option.
QIcon cancelDialogEmptyCircle()
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::iconGrey, 4));
    p.drawEllipse(QRectF(6, 6, 36, 36));
    return QIcon(pm);
}

bool cancelDialogDense(double w) { return w >= 768; }

} // namespace

const QStringList& CancelReasonDialog::presets()
{
    static const QStringList list{outOfStockReason, QStringLiteral("User has not picked the order"),
        QStringLiteral("User asked to cancel the order"), customReason};
    return list;
}

CancelReasonDialog::CancelReasonDialog(double w, double windowHeight, QWidget* parent)
    : AppDialog(parent)
    , m_windowWidth(w)
    , m_windowHeight(windowHeight)
{
    setObjectName(QStringLiteral("CancelReasonDialog"));
    setWindowTitle(QStringLiteral("Cancel Order"));
    setWidthLimits(560, 520, 520);
    const bool dense = cancelDialogDense(w);

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(0);
    const DialogBadge badge{cancelDialogAlpha(cancelDialogRed, 0.12), cancelDialogAlpha(cancelDialogRed, 0.25),
                            AppGlyph::Ban, cancelDialogRed, true};
    col->addWidget(new DialogHeader(w, QStringLiteral("Cancel Order"),
                                    QStringLiteral("Select a reason to cancel this order."), badge));
    col->addSpacing(16);

    // The reasons, scrolling when they are taller than their share of the window.
    m_body = new QScrollArea;
    m_body->setObjectName(QStringLiteral("cancelReasonBody"));
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setWidgetResizable(true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->viewport()->setAutoFillBackground(false);
    m_bodyContent = new QWidget;
    m_bodyContent->setAutoFillBackground(false);
    auto* options = new QVBoxLayout(m_bodyContent);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(8);
    for (const QString& preset : presets()) {
        auto* option = new AppOutlinedButton(preset, [this, preset] { select(preset); });
        option->setObjectName(QStringLiteral("cancelReasonOption"));
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        option->setMinimumHeight(46);
        m_options.append(option);
        options->addWidget(option);
    }

    m_customBox = new QWidget;
    auto* customCol = new QVBoxLayout(m_customBox);
    customCol->setContentsMargins(0, 4, 0, 0);
    customCol->setSpacing(4);
    m_customField = new QPlainTextEdit;
    m_customField->setObjectName(QStringLiteral("customReasonField"));
    m_customField->setPlaceholderText(customReason);
    m_customField->setTabChangesFocus(true);
    m_customField->setFont(appFont(14, 500));
    m_customField->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_customField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_customField->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: none; border-radius: 12px;"
                                                " padding: 6px 8px; color: %2; }")
                                     .arg(cancelDialogFieldFill.name(), AppColors::text.name()));
    // Two lines of text and the field's padding.
    const QFontMetrics fm(m_customField->font());
    m_customField->setFixedHeight(fm.lineSpacing() * 2 + 12 + 2 * int(m_customField->document()->documentMargin())
                                  + 2);
    connect(m_customField, &QPlainTextEdit::textChanged, this, &CancelReasonDialog::onCustomTextChanged);
    customCol->addWidget(m_customField);
    m_counter = new PlainLabel;
    m_counter->setObjectName(QStringLiteral("customReasonCounter"));
    m_counter->setFont(appFont(12, 500));
    m_counter->setAlignment(Qt::AlignRight);
    setTextColor(m_counter, AppColors::textMuted);
    customCol->addWidget(m_counter);
    options->addWidget(m_customBox);
    m_body->setWidget(m_bodyContent);
    m_bodyContent->setAutoFillBackground(false); // setWidget turned it on
    col->addWidget(m_body);
    col->addSpacing(int(AdaptiveDialog::actionSpacing(w)));

    m_back = new AppOutlinedButton(QStringLiteral("Back"), [this] { QDialog::reject(); });
    m_back->setObjectName(QStringLiteral("cancelReasonBack"));
    m_confirm = new AppElevatedButton(QStringLiteral("Confirm Cancel"));
    m_confirm->setObjectName(QStringLiteral("cancelReasonConfirm"));
    AppButtonStyle danger;
    danger.background = cancelDialogRed;
    danger.foreground = Qt::white;
    danger.disabledBackground = AppColors::loading;
    danger.disabledForeground = Qt::white;
    m_confirm->setButtonStyle(danger);
    for (AppButtonBase* b : {m_back, m_confirm})
        b->setFixedHeight(int(AdaptiveDialog::actionButtonHeight(w)));
    if (dense) {
        auto* actions = new QHBoxLayout;
        actions->setSpacing(10);
        actions->addStretch();
        for (AppButtonBase* b : {m_back, m_confirm}) {
            b->setFixedWidth(170);
            actions->addWidget(b);
        }
        actions->addStretch();
        col->addLayout(actions);
    } else {
        for (AppButtonBase* b : {m_confirm, m_back}) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            col->addWidget(b);
            if (b == m_confirm)
                col->addSpacing(10);
        }
    }
    setContent(content);
    refresh();
}

QCoro::Task<std::optional<QString>> CancelReasonDialog::prompt(QPointer<QWidget> context)
{
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    if (!nav)
        co_return std::nullopt;
    const double w = AdaptiveAdminScaffold::windowWidthOf(context);
    QPointer<CancelReasonDialog> dialog = new CancelReasonDialog(w, nav->height());
    const int code = co_await nav->showDialog(dialog, false);
    if (!dialog || code != QDialog::Accepted)
        co_return std::nullopt;
    const QString reason = dialog->resolvedReason();
    if (reason.isEmpty())
        co_return std::nullopt;
    co_return reason;
}

QString CancelReasonDialog::resolvedReason() const
{
    return isCustomReason() ? m_customText.trimmed() : m_selected;
}

AppButtonBase* CancelReasonDialog::optionButton(const QString& preset) const
{
    const qsizetype i = presets().indexOf(preset);
    return i < 0 ? nullptr : m_options.value(i);
}

void CancelReasonDialog::select(const QString& reason)
{
    m_selected = reason;
    refresh();
    if (isCustomReason())
        m_customField->setFocus();
}

void CancelReasonDialog::onCustomTextChanged()
{
    // The limit applies while typing: a change that would pass 40 characters
    // is cut back to 40, and refused when the text was already full.
    const QString text = m_customField->toPlainText();
    if (text.size() > customReasonMaxLength) {
        const QString kept = m_customText.size() >= customReasonMaxLength ? m_customText
                                                                           : text.left(customReasonMaxLength);
        const int position = qMin(m_customField->textCursor().position() - int(text.size() - kept.size()),
                                  int(kept.size()));
        const QSignalBlocker block(m_customField);
        m_customField->setPlainText(kept);
        QTextCursor cursor = m_customField->textCursor();
        cursor.setPosition(qBound(0, position, int(kept.size())));
        m_customField->setTextCursor(cursor);
        m_customText = kept;
    } else {
        m_customText = text;
    }
    refresh();
}

void CancelReasonDialog::refresh()
{
    const QIcon emptyCircle = cancelDialogEmptyCircle();
    for (int i = 0; i < m_options.size(); ++i) {
        AppButtonBase* option = m_options.at(i);
        const bool selected = presets().at(i) == m_selected;
        AppButtonStyle st;
        st.foreground = AppColors::text;
        st.fontPx = 14;
        st.fontWeight = selected ? 800 : 600;
        st.radius = 12;
        st.padding = QMargins(14, 0, 14, 0);
        if (selected) {
            st.background = cancelDialogAlpha(cancelDialogBrandYellow, 0.18);
            st.borderColor = cancelDialogAlpha(cancelDialogBrandYellow, 0.60);
            option->setAppIcon(AppIcon(glyphIcon(AppGlyph::CheckCircle, AppColors::text)));
        } else {
            st.background = Qt::white;
            st.borderColor = cancelDialogLightGrey;
            option->setAppIcon(AppIcon(emptyCircle));
        }
        option->setButtonStyle(st);
    }
    m_customBox->setVisible(isCustomReason());
    m_counter->setText(QStringLiteral("%1/%2").arg(m_customText.size()).arg(customReasonMaxLength));

    if (resolvedReason().isEmpty())
        m_confirm->setOnPressed(nullptr);
    else if (!m_confirm->hasHandler())
        m_confirm->setOnPressed([this] { accept(); });

    // The reasons take at most 52 % of the window's height in the dense
    // layout and 45 % otherwise, and scroll beyond.
    const double share = cancelDialogDense(m_windowWidth) ? 0.52 : 0.45;
    m_bodyContent->adjustSize();
    const int wanted = m_bodyContent->layout()->sizeHint().height();
    m_body->setFixedHeight(qMin(wanted, int(std::floor(m_windowHeight * share))));
    contentChanged();
}
