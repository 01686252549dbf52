#pragma once

// The pieces the item editor's sections are drawn with: the section card,
// labelled text fields (a full one with its label above, a dense one with
// the label inside), the grey badge, the "Unlink Template" tile, the chip
// that counts a group's options and folds them, the folded options' summary,
// the pair of "create" and "Add From Template" buttons, and the frame of the
// editor's bottom sheets.
//
// `compact` is the wider windows' form (from 768 pixels): smaller type and
// spacing.

#include "theme/app_paint.h"
#include "widgets/app_buttons.h"
#include "widgets/form_field.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class ActiveTogglePill;
class AppOutlinedButton;
class CardPanel;
namespace ui {
class ElidedLabel;
}
class PlainLabel;
class QLineEdit;
class QPlainTextEdit;
class SheetHandle;

namespace item_editor_ui {

// A white card with a soft shadow: an icon badge (compact only), the title
// on one line and `trailing` at the right, the content below.
CardPanel* sectionCard(QWidget* content, bool compact, const AppIcon& icon, const QString& title,
    QWidget* trailing = nullptr);

// A small grey pill in bold text.
PlainLabel* badge(const QString& text, bool compact = false);

// The outlined style of the editor's secondary buttons.
AppButtonStyle secondaryButtonStyle(bool compact);

// The chip's number: the count, "99+" from 100.
QString optionCountChipText(int count);
// "1 option", "5 options", "0 options".
QString optionCountText(int count);
// The first three non-blank names joined by ", ", then "  +N more" for the
// rest of `count`; "" when no name is left.
QString collapsedSummary(const QStringList& names, int count);

// The 46 x 5 grey bar at the top of an editor sheet.
SheetHandle* sheetHandle(QWidget* parent = nullptr);

} // namespace item_editor_ui

// A labelled text field: the label above a filled, rounded, outlined field
// (several lines when `maxLines` > 1); grey while read-only.
class EditorTextField : public FormField {
    Q_OBJECT
public:
    struct Options {
        bool compact = false;
        bool numeric = false; // digits keyboard
        int maxLines = 1;
        int minLines = 1;
        bool readOnly = false;
    };
    EditorTextField(const QString& label, Options options, QWidget* parent = nullptr);
    explicit EditorTextField(const QString& label, QWidget* parent = nullptr)
        : EditorTextField(label, Options{}, parent)
    {
    }

    QString text() const;
    void setText(const QString& text);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    QLineEdit* lineEdit() const { return m_line; }
    QPlainTextEdit* textEdit() const { return m_multi; }

signals:
    void textEdited(const QString& text);

private:
    void restyle();

    Options m_options;
    bool m_readOnly = false;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_multi = nullptr;
};

// A dense one-line field with its label inside; the border takes the accent
// while it has focus; grey while read-only.
class EditorMiniField : public QFrame {
    Q_OBJECT
public:
    EditorMiniField(const QString& label, bool readOnly, bool numeric = false, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    bool isFocused() const { return m_focused; }
    QLineEdit* lineEdit() const { return m_edit; }
    PlainLabel* label() const { return m_label; }

signals:
    void textEdited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PlainLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    bool m_readOnly = false;
    bool m_focused = false;
};

// The grey tile of a group linked to a template: "Unlink Template", a line
// under it, and the switch at the right.
class UnlinkTemplateTile : public QFrame {
    Q_OBJECT
public:
    static inline const QString titleText = QStringLiteral("Unlink Template");

    UnlinkTemplateTile(const QString& subtitle, bool value, QWidget* parent = nullptr);

    void setValue(bool value);
    bool value() const;
    // The switch answers taps only while enabled (never while a save runs).
    void setSwitchEnabled(bool enabled);
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    ActiveTogglePill* pill() const { return m_pill; }
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::ElidedLabel* m_subtitle = nullptr;
    ActiveTogglePill* m_pill = nullptr;
    std::function<void()> m_onChanged;
};

// The chip of a group's options: their number and a chevron, accent-tinted
// while the options are shown. A tap folds or unfolds them (no action
// without a handler).
class OptionsChevronChip : public QAbstractButton {
    Q_OBJECT
public:
    static inline const QString hideText = QStringLiteral("Hide options");
    static inline const QString showText = QStringLiteral("Show options");

    OptionsChevronChip(int count, bool expanded, QWidget* parent = nullptr);

    void setCount(int count);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    void setOnTap(std::function<void()> onTap);
    bool hasHandler() const { return bool(m_onTap); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
    bool m_expanded = false;
    std::function<void()> m_onTap;
};

// The folded options of a group: a list icon, "N options" and the first
// names.
class CollapsedOptionsPreview : public QFrame {
    Q_OBJECT
public:
    CollapsedOptionsPreview(const QStringList& names, int count, QWidget* parent = nullptr);

    QString countText() const;
    QString summaryText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlainLabel* m_count = nullptr;
    ui::ElidedLabel* m_summary = nullptr;
};

// The two buttons under a section's groups: "+ <create>" and "Add From
// Template"; side by side when compact, else one above the other; neither
// acts while a save runs.
class EditorActionButtons : public QWidget {
    Q_OBJECT
public:
    static inline const QString fromTemplateText = QStringLiteral("Add From Template");

    EditorActionButtons(bool compact, const QString& createLabel, QWidget* parent = nullptr);

    void setOnCreate(AppButtonHandler onCreate);
    void setOnFromTemplate(AppButtonHandler onFromTemplate);
    void setSaving(bool saving);
    AppOutlinedButton* createButton() const { return m_create; }
    AppOutlinedButton* fromTemplateButton() const { return m_fromTemplate; }

private:
    void apply();

    AppOutlinedButton* m_create = nullptr;
    AppOutlinedButton* m_fromTemplate = nullptr;
    AppButtonHandler m_onCreate;
    AppButtonHandler m_onFromTemplate;
    bool m_saving = false;
};

// The frame of the editor's bottom sheets: the page's grey with the top
// corners rounded, around `child`.
class SheetShell : public QFrame {
    Q_OBJECT
public:
    explicit SheetShell(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_child = nullptr;
};
