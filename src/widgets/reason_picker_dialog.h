#pragma once

// A dialog that asks for a reason: preset reasons as full-width outlined
// buttons, the last of which stands for a reason typed into a two-line field
// (at most a given number of characters, counted as the user sees them),
// and two buttons, Back and a confirm button. Only those two buttons close
// it: neither a tap outside nor Escape. The cancel-order and the
// branch-deactivation dialogs are built on it.

#include "widgets/adaptive_dialog.h"
#include "theme/glyphs/messages_glyphs.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class AppButtonBase;
class PlainLabel;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QScrollArea;

struct ReasonPickerOptions {
    QString objectName;      // the dialog's object name
    QString namePrefix;      // object names of its parts: <prefix>Option, Back, Confirm, Body
    QString title;
    // A line under the title naming what the reason is for (an order's
    // number); none when empty.
    QString subject;
    QString message;
    AppGlyph badgeGlyph = glyph::None;
    QColor badgeColor;       // the badge's glyph; its fill and border are tints of it
    // The reasons offered, in order; the last one selects the typed reason.
    QStringList presets;
    QString customHint;
    int customMaxLength = 40;
    QString confirmText;
    QColor confirmColor;
    AppGlyph selectedGlyph = glyph::CheckCircle;
    QColor unselectedTextColor;
    // True: the confirm button is disabled while the typed reason is blank.
    // False: it stays enabled and does nothing then.
    bool confirmNeedsReason = true;
    // From 768 px the two buttons stand side by side: each of this fixed
    // width, centred; or, when 0, half of the row each.
    int sideBySideButtonWidth = 0;
    // Below 768 px they are stacked full width: the confirm button on top, or Back on top.
    bool stackConfirmFirst = false;
    // Long reasons wrap, left-aligned; short ones sit centred on one line.
    bool wrapReasons = false;
    // Paddings and title of a plain alert dialog (title, content and action
    // areas) instead of one panel padding.
    bool alertLayout = false;
};

// One reason: an outlined, full-width choice with a circle mark and its
// text, filled while selected.
class ReasonOption : public QAbstractButton {
    Q_OBJECT
public:
    ReasonOption(const QString& text, bool wrap, QWidget* parent = nullptr);
    void setLook(bool selected, AppGlyph selectedGlyph, const QColor& unselectedText);
    bool isSelectedLook() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_mark;
    PlainLabel* m_label;
    bool m_selected = false;
};

class ReasonPickerDialog : public AppDialog {
    Q_OBJECT
public:
    ReasonPickerDialog(ReasonPickerOptions options, double windowWidth, double windowHeight,
                       QWidget* parent = nullptr);

    // Shows `dialog` over `context`'s navigator (a tap outside does nothing)
    // and completes with the chosen reason, or none when it was left with
    // Back (or cannot be shown). Takes the dialog.
    static QCoro::Task<std::optional<QString>> ask(QPointer<QWidget> context, ReasonPickerDialog* dialog);

    // Counting and cutting text by the characters a user sees (a surrogate
    // pair or a combining sequence is one).
    static int visibleLength(const QString& text);
    static QString leftVisible(const QString& text, int count);

    const ReasonPickerOptions& options() const { return m_options; }
    QString selectedReason() const { return m_selected; }
    bool isCustomReason() const { return m_selected == m_options.presets.last(); }
    // The selected preset, or the custom text trimmed.
    QString resolvedReason() const;

    ReasonOption* optionButton(const QString& preset) const;
    QPlainTextEdit* customField() const { return m_customField; }
    QLabel* counterLabel() const { return m_counter; }
    AppButtonBase* backButton() const { return m_back; }
    AppButtonBase* confirmButton() const { return m_confirm; }
    QScrollArea* body() const { return m_body; }

public slots:
    void reject() override {} // Escape never closes it

private:
    void select(const QString& reason);
    void confirm();
    void refresh();
    void updateBodyHeight();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A key typed on the typed reason's option: chooses it and types the key into its field.
    bool typeIntoCustomField(QKeyEvent* key);

    ReasonPickerOptions m_options;
    double m_windowWidth;
    double m_windowHeight;
    QString m_selected;
    QString m_customText; // what the field last held within the limit
    QList<ReasonOption*> m_optionButtons;
    QScrollArea* m_body = nullptr;
    QWidget* m_bodyContent = nullptr;
    QWidget* m_customBox = nullptr;
    QPlainTextEdit* m_customField = nullptr;
    QLabel* m_counter = nullptr;
    AppButtonBase* m_back = nullptr;
    AppButtonBase* m_confirm = nullptr;
};
