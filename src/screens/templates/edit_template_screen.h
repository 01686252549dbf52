#pragma once

// The template editor: the details of one variation template or add-on
// group, its options, and Save. Closes with true after a save; any other way
// out gives no result. EditTemplateState holds its logic.

#include "screens/templates/edit_template_state.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppElevatedButton;
class AppIconButton;
class AppOutlinedButton;
class CardPanel;
class FormField;
class PlainLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class ScreenBody;
class MessageState;
class Spinner;
class StatusPill;

// One option being edited: its heading, name, price and delete button.
class TemplateOptionCard : public QWidget {
    Q_OBJECT
public:
    // `wide`: one row (heading, name, price, delete); else heading over the fields.
    TemplateOptionCard(EditTemplateState* state, int index, bool wide, QWidget* parent = nullptr);

    int index() const { return m_index; }
    PlainLabel* heading() const { return m_heading; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* priceField() const { return m_price; }
    AppIconButton* deleteButton() const { return m_delete; }
    PlainLabel* note() const { return m_note; }
    void setSaving(bool saving);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditTemplateState* m_state;
    int m_index;
    PlainLabel* m_heading = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_price = nullptr;
    AppIconButton* m_delete = nullptr;
    PlainLabel* m_note = nullptr;
};

class EditTemplateScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditTemplateScreen(EditTemplateArgs args, QWidget* parent = nullptr);
    ~EditTemplateScreen() override;

    EditTemplateState* state() const { return m_state; }

    // The left column of the two-column form: none below a body width of
    // 900, 354 pixels below 1080, else 382.
    static std::optional<int> leftColumnWidthFor(int bodyWidth);
    // An option card lays out in one row from 640 pixels.
    static constexpr int wideOptionWidth = 640;

    bool isCompact() const { return m_compact; }
    bool hasTwoColumns() const { return m_twoColumns; }
    QWidget* leftColumn() const { return m_left; }
    ScreenBody* body() const { return m_body; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* selectionTitleField() const { return m_selectionTitle; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLineEdit* minSelectField() const { return m_minSelect; }
    QLineEdit* maxSelectField() const { return m_maxSelect; }
    CardPanel* detailsCard() const { return m_details; }
    CardPanel* optionsCard() const { return m_optionsCard; }
    QList<TemplateOptionCard*> optionCards() const { return m_cards; }
    StatusPill* optionCount() const { return m_count; }
    PlainLabel* noOptionsLabel() const { return m_noOptions; }
    AppOutlinedButton* retryButton() const { return m_retry; }
    AppOutlinedButton* addOptionButton() const { return m_addOption; }
    AppElevatedButton* saveButton() const { return m_save; }
    Spinner* loadingSpinner() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void arrange();
    void layoutDetails(bool sidePanel);
    void rebuildOptions();
    void refresh();
    void close();

    EditTemplateState* m_state = nullptr;
    bool m_compact = true;
    bool m_twoColumns = false;
    int m_leftWidth = 0;
    bool m_wideOptions = false;
    bool m_arranged = false;
    ScreenBody* m_body = nullptr;
    MessageState* m_loadingPane = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_left = nullptr;
    CardPanel* m_details = nullptr;
    QWidget* m_detailsFields = nullptr;
    FormField* m_nameField = nullptr;
    FormField* m_selectionTitleField = nullptr;
    FormField* m_descriptionField = nullptr;
    FormField* m_minField = nullptr;
    FormField* m_maxField = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_selectionTitle = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_minSelect = nullptr;
    QLineEdit* m_maxSelect = nullptr;
    CardPanel* m_optionsCard = nullptr;
    StatusPill* m_count = nullptr;
    QWidget* m_optionList = nullptr;
    QList<TemplateOptionCard*> m_cards;
    PlainLabel* m_noOptions = nullptr;
    AppOutlinedButton* m_retry = nullptr;
    AppOutlinedButton* m_addOption = nullptr;
    AppElevatedButton* m_save = nullptr;
    QWidget* m_actionBar = nullptr;
};
