/*
 * Builds the update prompt from an UpdateDialogModel and keeps it in step with that model. The
 * constructor stacks one column: a header icon tinted for the offered or forced case, the title, a
 * fixed message, an optional version pill, optional release notes in a NotesBox, a progress block,
 * an error label, a not-configured notice and a Later/Download row. refresh() runs at the end of
 * construction and again on every changed signal; it toggles visibility and enables or disables
 * the buttons by swapping their handlers. reject() defers to the model's canDismiss, and
 * installPresenter registers a presenter that opens the dialog on the root navigator.
 */
#include "widgets/update_dialog.h"

#include "theme/app_paint.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"
#include "theme/glyphs/nav_glyphs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// There are two palettes, each with a fill, a border and a glyph colour: one for the offered case
// and one for the forced case. They are used by the header icon and the version pill.
const QColor kOfferedFill(0xFF, 0xF8, 0xE1);
const QColor kOfferedBorder(0xFF, 0xE0, 0x82);
const QColor kOfferedGlyph(0xD9, 0x77, 0x06);
const QColor kForcedFill(0xFE, 0xE2, 0xE2);
const QColor kForcedBorder(0xFE, 0xCA, 0xCA);
const QColor kForcedGlyph(0xDC, 0x26, 0x26);

// The release notes: at most five lines, the last cut with an ellipsis.
class NotesBox : public QWidget {
public:
    NotesBox(const QString& text, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_text(text)
    {
        setFont(appFont(13, 600));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // maxLines caps the lines drawn; pad is the inset on every side, used both when measuring and
    // when painting.
    static constexpr int maxLines = 5;
    static constexpr int pad = 12;

    bool hasHeightForWidth() const override { return true; }
    // The height is the wrapped line count at the inner width times lineHeight, rounded up, plus
    // padding: three lines at a 16 px font give ceil(3 × 20) + 24 = 84.
    int heightForWidth(int w) const override { return int(std::ceil(layoutLines(w - 2 * pad).size() * lineHeight())) + 2 * pad; }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }
    // The height follows the width (heightForWidth); the minimum is one line.
    QSize minimumSizeHint() const override { return {120, int(std::ceil(lineHeight())) + 2 * pad}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::border, 1));
        p.setBrush(QColor(0xF9, 0xFA, 0xFB));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setPen(AppColors::textSubtle);
        p.setFont(font());
        const QStringList lines = layoutLines(width() - 2 * pad);
        qreal y = pad;
        const QFontMetricsF fm(font());
        for (const QString& line : lines) {
            // Each line sits vertically centred in its slot, with the extra quarter of the font
            // height split above and below the text.
            p.drawText(QPointF(pad, y + fm.ascent() + (lineHeight() - fm.height()) / 2), line);
            y += lineHeight();
        }
    }

private:
    // Lines are spaced 1.25 times the font height. heightForWidth and paintEvent both use this, so
    // the measured and painted heights agree.
    qreal lineHeight() const { return QFontMetricsF(font()).height() * 1.25; }

    QStringList layoutLines(int width) const
    {
        QStringList out;
        // A zero or negative inner width yields no lines, so the box is just its padding.
        if (width <= 0)
            return out;
        const QFontMetricsF fm(font());
        // Each newline starts a paragraph that is laid out on its own, so explicit breaks are
        // kept.
        const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
        for (int pi = 0; pi < paragraphs.size(); ++pi) {
            QTextLayout layout(paragraphs[pi], font());
            layout.beginLayout();
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                // setLineWidth fixes where this line breaks; textStart and textLength are read
                // only after it.
                line.setLineWidth(width);
                // The text is trimmed so that the spaces at a break neither indent nor pad the
                // line.
                const QString piece = paragraphs[pi].mid(line.textStart(), line.textLength()).trimmed();
                // Once four lines are taken, the fifth absorbs the remaining text of this
                // paragraph and of all later ones, joined by spaces.
                if (out.size() == maxLines - 1) {
                    // The last line shown takes the rest of the text, elided.
                    QString rest = paragraphs[pi].mid(line.textStart());
                    for (int pj = pi + 1; pj < paragraphs.size(); ++pj)
                        rest += QLatin1Char(' ') + paragraphs[pj];
                    // more is true when text follows this line, either later in this paragraph or
                    // in a further paragraph.
                    const bool more = line.textStart() + line.textLength() < paragraphs[pi].size()
                        || pi + 1 < paragraphs.size();
                    QString shown = fm.elidedText(rest.simplified(), Qt::ElideRight, width);
                    // When text follows but the elided remainder carries no ellipsis, the line is
                    // rebuilt from its own piece plus an ellipsis. The fifth line then always ends
                    // in one whenever text follows it.
                    if (more && !shown.endsWith(QChar(0x2026)))
                        shown = fm.elidedText(piece + QChar(0x2026), Qt::ElideRight, width);
                    out << shown;
                    layout.endLayout();
                    return out;
                }
                out << piece;
            }
            layout.endLayout();
        }
        return out;
    }

    QString m_text;
};

class UiUpdatePresenter : public UpdateDialogPresenter {
public:
    // The prompt is offered only while a root navigator exists and is visible.
    bool canShow() override
    {
        AppNavigator* nav = AppNavigator::root();
        return nav && nav->isVisible();
    }
    QCoro::Task<void> show(std::shared_ptr<UpdateDialogModel> model) override
    {
        // A QPointer is used because the navigator can be destroyed while the coroutine is
        // suspended; it is checked again after the wait.
        QPointer<AppNavigator> nav = AppNavigator::root();
        if (!nav)
            co_return;
        // It opens by itself (at start-up, at sign-in), while the person may
        // be clicking: never over a dialog in use, and with the grace, so a
        // stray click never starts the download that ends the console.
        co_await nav->untilNoDialogOpen();
        if (!nav)
            co_return;
        // The window width passed in chooses the padding, spacing, fonts and button height the
        // constructor uses.
        auto* dialog = new UpdateDialog(model, AdaptiveAdminScaffold::windowWidthOf(nav));
        // The dialog is passed as dismissible only when the update is not forced, and is marked as
        // opened by itself, which brings in the grace described above.
        co_await nav->showDialog(dialog, !model->forced(), DialogPlacement::centred, DialogOpening::byItself);
    }
};

} // namespace

UpdateDialog::UpdateDialog(std::shared_ptr<UpdateDialogModel> model, double w, QWidget* parent)
    : AppDialog(parent)
    , m_model(std::move(model))
{
    setWidthLimits(560, 520, 500);
    setMaxHeightFraction(0.86);
    setWindowTitle(m_model->title());

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    // Padding, the spacings and the title style below all depend on w, the window width, through
    // AdaptiveDialog.
    col->setContentsMargins(AdaptiveDialog::panelPadding(w));
    col->setSpacing(0);

    // forced selects the palette for the header fill, border and glyph, and for the version pill.
    const bool forced = m_model->forced();
    QWidget* badge = AdaptiveDialog::headerIcon(
        w, forced ? kForcedFill : kOfferedFill, forced ? kForcedBorder : kOfferedBorder,
        AppIcon(glyphIcon(glyph::SystemUpdate, forced ? kForcedGlyph : kOfferedGlyph)),
        forced ? kForcedGlyph : kOfferedGlyph);
    col->addWidget(badge, 0, Qt::AlignHCenter);
    col->addSpacing(int(AdaptiveDialog::titleSpacing(w)));

    m_title = new PlainLabel(m_model->title());
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    const AppTextStyle ts = AdaptiveDialog::titleStyle(w);
    m_title->setFont(ts.font());
    setTextColor(m_title, ts.color);
    col->addWidget(m_title);
    col->addSpacing(int(AdaptiveDialog::messageSpacing(w)));

    auto* message = new PlainLabel(UpdateDialogModel::messageText);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setFont(appFont(AdaptiveAdminScaffold::isTablet(w) ? 12.5 : 13, 600));
    setTextColor(message, AppColors::textMuted);
    col->addWidget(message);

    const QString latest = m_model->latestVersionText();
    // The version pill appears only when the model supplies a latest-version text.
    if (!latest.isEmpty()) {
        col->addSpacing(10);
        auto* pill = new StatusPill(latest, forced ? kForcedGlyph : kOfferedGlyph, true);
        col->addWidget(pill, 0, Qt::AlignHCenter);
    }

    // Notes that are only whitespace add neither the spacing nor the box.
    if (!m_model->info().releaseNotes().trimmed().isEmpty()) {
        col->addSpacing(12);
        col->addWidget(new NotesBox(m_model->info().releaseNotes().trimmed()));
    }

    // The progress block, the error label and the not-configured notice are always created.
    // refresh() decides which of them show, so they can appear later without rebuilding the
    // layout.
    m_progressBox = new QWidget;
    auto* progressCol = new QVBoxLayout(m_progressBox);
    progressCol->setContentsMargins(0, 12, 0, 0);
    progressCol->setSpacing(6);
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);
    m_progress->setStyleSheet(QStringLiteral(
        "QProgressBar { background: #F3F4F6; border: none; border-radius: 4px; }"
        "QProgressBar::chunk { background: #F6D64A; border-radius: 4px; }"));
    progressCol->addWidget(m_progress);
    m_progressText = new PlainLabel;
    m_progressText->setFont(appFont(12, 700));
    setTextColor(m_progressText, AppColors::textSubtle);
    m_progressText->setAlignment(Qt::AlignCenter);
    progressCol->addWidget(m_progressText);
    col->addWidget(m_progressBox);

    m_error = new PlainLabel;
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setFont(appFont(12.5, 700));
    setTextColor(m_error, AppColors::error);
    m_error->setContentsMargins(0, 10, 0, 0);
    // A failure may name an address to open by hand: it can be copied.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    col->addWidget(m_error);

    auto* notConfigured = new PlainLabel(UpdateDialogModel::notConfiguredText);
    notConfigured->setWordWrap(true);
    notConfigured->setAlignment(Qt::AlignCenter);
    notConfigured->setFont(appFont(12.5, 700));
    setTextColor(notConfigured, AppColors::error);
    notConfigured->setContentsMargins(0, 10, 0, 0);
    m_notConfigured = notConfigured;
    col->addWidget(notConfigured);

    col->addSpacing(int(AdaptiveDialog::actionSpacing(w)));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    const int buttonHeight = int(AdaptiveDialog::actionButtonHeight(w));
    // The Later button exists only when the model asks for it. Otherwise m_later stays null, which
    // refresh() checks before using it.
    if (m_model->showsLater()) {
        // Later closes through QDialog::reject, not this class's reject(), so canDismiss is not
        // consulted. It closes only while laterEnabled holds.
        m_laterHandler = AppButtonHandler([this] {
            if (m_model->laterEnabled())
                QDialog::reject();
        });
        m_later = new AppOutlinedButton(UpdateDialogModel::laterText, m_laterHandler);
        m_later->setFixedHeight(buttonHeight);
        m_later->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(m_later, 2);
    }
    // The download handler captures its own shared_ptr to the model rather than this dialog.
    std::shared_ptr<UpdateDialogModel> keep = m_model;
    m_downloadHandler = AppButtonHandler([keep]() -> QCoro::Task<void> { co_await keep->download(); });
    m_download = new AppElevatedButton(UpdateDialogModel::downloadText, m_downloadHandler);
    m_download->setFixedHeight(buttonHeight);
    m_download->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Stretch factors 2 and 3 give Download three fifths of the row when Later is present.
    row->addWidget(m_download, 3);
    col->addLayout(row);
    setContent(content);

    // The connection is made before the first refresh, so every later model change updates the
    // widgets.
    connect(m_model.get(), &UpdateDialogModel::changed, this, &UpdateDialog::refresh);
    refresh();
}

void UpdateDialog::refresh()
{
    const UpdateDialogModel& m = *m_model;
    m_progressBox->setVisible(m.downloading());
    // A positive progress shows a determinate bar in thousandths: 0.42 sets 420 of 1000, and
    // values above 1 are clamped to 1000.
    if (m.progress() > 0) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(std::clamp(m.progress(), 0.0, 1.0) * 1000));
    } else {
        m_progress->setRange(0, 0); // runs without a fraction
    }
    m_progressText->setText(m.progressText());
    m_error->setVisible(m.errorText().has_value());
    // The text is set even when the label is hidden; it becomes empty when the model has no error.
    m_error->setText(m.errorText().value_or(QString()));
    // The not-configured notice shows whenever the model has no launch target.
    m_notConfigured->setVisible(!m.hasLaunchTarget());
    // A button without a handler is disabled.
    if (m_later)
        m_later->setOnPressed(m.laterEnabled() ? m_laterHandler : AppButtonHandler());
    // Swapping in an empty handler disables the button, and the stored handler re-enables it on a
    // later refresh.
    m_download->setOnPressed(m.downloadEnabled() ? m_downloadHandler : AppButtonHandler());
    // The frame that hosts the dialog sizes it again for the new content.
    if (content() && content()->layout())
        content()->layout()->invalidate();
    // A posted LayoutRequest is handled after the current event, once the visibility changes above
    // have taken effect.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void UpdateDialog::reject()
{
    // Escape or a tap outside does nothing unless the model reports that the dialog can be
    // dismissed.
    if (m_model->canDismiss())
        QDialog::reject();
}

void UpdateDialog::installPresenter()
{
    // The function-local static lives until the program ends, so the pointer given to install
    // stays valid, and repeated calls install the same object.
    static UiUpdatePresenter presenter;
    UpdateDialogPresenter::install(&presenter);
}
