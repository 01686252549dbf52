/*
 * Builds the Variations and Add-ons sections of the item editor from the groups held by
 * EditMenuItemState, with one card per group and an options area of editable rows. fillVariations
 * and fillAddOns each compute a signature of the section's layout state and pass it, with a
 * builder closure, to the section holder. Each fill then syncs the options areas of whatever
 * content results. Fields write typed text straight back into the state's lists through closures
 * bound to group and option indices, while buttons call the state's variation and add-on group
 * objects. Helpers in the anonymous namespace hold the field wiring and the option row layout that
 * both kinds of group share.
 */
#include "screens/menu/edit_menu_item_screen.h"

#include "helpers/async.h"
#include "screens/menu/edit_menu_item_state.h"
#include "screens/menu/item_editor_page_parts.h"
#include "screens/menu/item_editor_widgets.h"
#include "screens/menu/menu_widgets.h"
#include "screens/templates/template_screen.h"
#include "theme/app_theme.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"
#include "widgets/app_skeleton.h"
#include "widgets/card_panel.h"
#include "widgets/confirm_dialog.h"
#include "widgets/labels.h"
#include "widgets/load_failure_view.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"
#include "widgets/screen_body.h"
#include "widgets/signed_cached_image.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace item_editor_detail;

namespace {

// The options area reads group `index` of `groups()` when it builds: the
// option names as typed and whether the group is open.
template <typename GroupsOf>
void readGroupOptionsOf(GroupOptions& options, GroupsOf groups, int index)
{
    // The names are read through groups() each time this closure runs rather than captured now, so
    // the area sees the options as they are when it builds; an index past the end yields an empty
    // list.
    options.names = [groups, index] {
        QStringList names;
        if (index < groups().size()) {
            for (const auto& option : groups().at(index).options)
                names << option.name;
        }
        return names;
    };
    // This likewise reports closed for a group that no longer exists, such as index 2 when only
    // two groups remain.
    options.expanded = [groups, index] { return index < groups().size() && groups().at(index).optionsExpanded; };
}

// The editor's variation and add-on groups, to write into.
auto variationsOf(EditMenuItemState* state)
{
    // Returns a reference into the state on each call, so writers reach the current list even
    // after groups were added or removed since the closure was made.
    return [state]() -> QList<VariationDraft>& { return state->variations(); };
}
auto addOnsOf(EditMenuItemState* state)
{
    return [state]() -> QList<ItemAddOnDraft>& { return state->addOns(); };
}

// What is typed goes into `member` of group `g` of `groups()`, or of its
// option `o`, while that group or option still exists.
template <typename GroupsOf, typename Member>
std::function<void(const QString&)> intoGroup(GroupsOf groups, int g, Member member)
{
    // The bound check runs at the moment of typing: if group g was removed after this field was
    // built, the text is dropped instead of being written out of range.
    return [groups, g, member](const QString& text) {
        auto& list = groups();
        if (g < list.size())
            list[g].*member = text;
    };
}

template <typename GroupsOf, typename Member>
std::function<void(const QString&)> intoOption(GroupsOf groups, int g, int o, Member member)
{
    // Both indices are checked on each keystroke; with group 0 holding two options, a stale field
    // for option 2 writes nothing.
    return [groups, g, o, member](const QString& text) {
        auto& list = groups();
        if (g < list.size() && o < list[g].options.size())
            list[g].options[o].*member = text;
    };
}

// A small labelled field showing `text`; what is typed goes to `store`.
EditorMiniField* boundMiniField(QObject* context, const QString& label, const QString& name, const QString& text,
    bool readOnly, bool numeric, std::function<void(const QString&)> store)
{
    // The field is given the stored text once here; after that, only typed edits flow back,
    // through store.
    auto* field = new EditorMiniField(label, readOnly, numeric);
    field->setObjectName(name);
    field->setText(text);
    // Using context as the receiver ties the connection to that object's lifetime, so store stops
    // being called once context is destroyed.
    QObject::connect(field, &EditorMiniField::textEdited, context, std::move(store));
    return field;
}

// A labelled field of a group card showing `text`.
EditorTextField* groupTextField(const QString& label, const QString& name, const QString& text, bool compact, bool readOnly)
{
    EditorTextField::Options options;
    options.compact = compact;
    options.readOnly = readOnly;
    auto* field = new EditorTextField(label, options);
    field->setObjectName(name);
    field->setText(text);
    return field;
}

// The read-only "Template Name" field of a group that uses a template.
EditorTextField* templateNameField(const QString& templateName, bool compact)
{
    // The template name always comes from the group and is shown read-only; nothing typed here is
    // written back.
    return groupTextField(QStringLiteral("Template Name"), QStringLiteral("templateNameField"), templateName, compact, true);
}

// A group's "Title" field; what is typed goes to `store`.
EditorTextField* groupTitleField(
    QObject* context, const QString& title, bool compact, bool readOnly, std::function<void(const QString&)> store)
{
    auto* field = groupTextField(QStringLiteral("Title"), QStringLiteral("groupTitleField"), title, compact, readOnly);
    QObject::connect(field, &EditorTextField::textEdited, context, std::move(store));
    return field;
}

// An option's row: its name above its price, the default chip (when given)
// and the remove button; a default option's row is tinted.
QFrame* optionRow(bool isDefault, QWidget* name, QWidget* price, QWidget* defaultChip, QWidget* remove)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("optionRow"));
    // A default option gets a translucent tint instead of the grey used for other rows, and add-on
    // rows always take the grey.
    box->setStyleSheet(QStringLiteral("QFrame#optionRow { background: %1; border-radius: 12px; }")
                           .arg(isDefault ? QStringLiteral("rgba(255, 87, 34, 0.10)") : QStringLiteral("#F3F4F6")));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(8);
    col->addWidget(name);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The price takes the spare width (stretch 1); the chip, when given, and the remove button
    // keep their own size at the right.
    row->addWidget(price, 1);
    if (defaultChip)
        row->addWidget(defaultChip, 0, Qt::AlignVCenter);
    row->addWidget(remove, 0, Qt::AlignVCenter);
    col->addLayout(row);
    return box;
}

} // namespace

// ---- Variations -----------------------------------------------------------------------------

void EditMenuItemScreen::fillVariations(bool force)
{
    // The signature starts with the saving, loading and load-failure flags, so a change in any of
    // them gives a different string.
    QStringList sig{QString::number(m_state->saving()), QString::number(m_state->loadingVariations()),
        QString::number(m_state->variationsLoadFailed())};
    for (const VariationDraft& g : m_state->variations()) {
        int defaultIndex = -1;
        // Only the first option flagged as default counts; when none is flagged the index stays
        // -1.
        for (int i = 0; i < g.options.size(); ++i) {
            if (g.options.at(i).isDefault) {
                defaultIndex = i;
                break;
            }
        }
        // The fold is left out: the options area exchanges its content by itself.
        sig << QStringLiteral("%1%2%3%4/%5/%6/%7")
                   .arg(g.usesTemplate())
                   .arg(g.unlinkTemplate)
                   .arg(g.isLocalTemplate())
                   .arg(g.isMulti())
                   .arg(g.options.size())
                   .arg(defaultIndex)
                   .arg(g.templateId);
    }
    // The builder is passed as a closure, so a section widget is only made when the holder calls
    // it.
    m_variations->fill(sig.join('|'), force, [this] { return variationsSection(); });
    // This runs after every fill, whether or not the section was rebuilt, so the options areas in
    // the current content catch up with state the signature leaves out, such as whether a group is
    // open.
    syncGroupOptionAreas(m_variations->content());
}

QWidget* EditMenuItemScreen::variationsSection()
{
    GroupsSection section;
    section.name = QStringLiteral("variationsSection");
    section.heading = QStringLiteral("Variations");
    section.icon = MenuIcon::columns;
    section.count = int(m_state->variations().size());
    section.emptyText = QStringLiteral("No variations added yet.");
    section.emptyName = QStringLiteral("noVariationsText");
    section.createText = QStringLiteral("Create Variation");
    section.buttonsName = QStringLiteral("variationButtons");
    if (m_state->loadingVariations()) {
        // While the item's groups are being read, a skeleton stands in as the status; a failed
        // read shows LoadFailureView instead, and no status is set otherwise.
        section.status = centredSkeleton();
    } else if (m_state->variationsLoadFailed()) {
        // Follows the state: the failure with Retry (the read again).
        auto* failed = new LoadFailureView(m_state);
        failed->setObjectName(QStringLiteral("variationsLoadError"));
        section.status = failed;
    }
    section.card = [this](int i) { return variationCard(i); };
    section.onCreate = [this] { m_state->variationGroups().addVariation(); };
    // Unlike onCreate, this closure passes the result of addVariationFromTemplate on to the
    // section.
    section.onFromTemplate = [this] { return m_state->variationGroups().addVariationFromTemplate(); };
    // Groups added while the item's own are read would be replaced by them.
    section.buttonsOff = m_state->saving() || m_state->loadingVariations();
    return groupsSection(section, m_arrangement.compact);
}

QWidget* EditMenuItemScreen::linkControl(bool unlinked, const QString& linkedLine, const QString& unlinkedLine,
    const QString& narrowLinkedLine, std::function<void()> toggle)
{
    // While saving, the toggle closure is never attached and the switch is disabled, so the link
    // state cannot change mid-save.
    const bool saving = m_state->saving();
    if (m_arrangement.compact) {
        // The compact tile shows linkedLine while linked and its own fixed sentence once unlinked;
        // unlinkedLine and narrowLinkedLine are used only by the wide row below.
        auto* tile = new UnlinkTemplateTile(unlinked ? QStringLiteral("Template values are copied. Edits affect only this item.")
                                                     : linkedLine,
            unlinked);
        tile->setSwitchEnabled(!saving);
        if (!saving)
            tile->setOnChanged(std::move(toggle));
        tile->pill()->setObjectName(QStringLiteral("linkToggle"));
        return tile;
    }
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("linkRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ui::label(unlinked ? QStringLiteral("Template unlinked") : QStringLiteral("Template linked"),
        ui::strongStyle().withSize(13).withWeight(900)));
    // The wide row pairs a headline with narrowLinkedLine while linked and with unlinkedLine once
    // unlinked.
    texts->addWidget(greyNote(unlinked ? unlinkedLine : narrowLinkedLine, 11.5));
    layout->addLayout(texts, 1);
    layout->addWidget(ui::label(QStringLiteral("Unlink template"), ui::captionStyle().withWeight(800)), 0,
        Qt::AlignVCenter);
    auto* pill = new ActiveTogglePill(62, 30);
    pill->setObjectName(QStringLiteral("linkToggle"));
    pill->setActive(unlinked);
    pill->setEnabled(!saving);
    if (!saving)
        pill->setOnTap(std::move(toggle));
    layout->addWidget(pill, 0, Qt::AlignVCenter);
    return row;
}

QWidget* EditMenuItemScreen::variationCard(int index)
{
    const bool compact = m_arrangement.compact;
    const bool saving = m_state->saving();
    // The reference into the state's list is used only during this build; the closures below
    // capture the index instead, so they keep working after the list changes.
    VariationDraft& group = m_state->variations()[index];
    // editable decides whether option fields are read-only and whether add and remove are wired,
    // but the title field ignores it.
    const bool editable = m_state->isEditable(group);
    QVBoxLayout* col = nullptr;
    QFrame* card = groupCard(QStringLiteral("variationCard"), index, QStringLiteral("Variation %1").arg(index + 1),
        group.usesTemplate(), [this, index] { m_state->variationGroups().removeVariation(index); }, &col);

    if (group.usesTemplate()) {
        col->addWidget(templateNameField(group.templateName, compact));
        // A local template is one that the note says will be created on save, so there is nothing
        // to link or unlink yet; the note takes the link control's place.
        if (group.isLocalTemplate()) {
            auto* note = greyNote(QStringLiteral("Template will be created with these options when saved."));
            note->setObjectName(QStringLiteral("localTemplateNote"));
            col->addWidget(note);
        } else {
            col->addWidget(linkControl(group.unlinkTemplate,
                QStringLiteral("Keep this variation linked. Only the title stays editable."),
                QStringLiteral("Template values copied. Edits affect only this item."),
                QStringLiteral("Only title is editable while linked."),
                [this, index] { m_state->variationGroups().toggleVariationTemplateLink(index); }));
        }
    }

    // The title stays editable while the group is linked.
    col->addWidget(groupTitleField(this, group.title, compact, false,
        intoGroup(variationsOf(m_state), index, &VariationDraft::title)));
    // dependsOn is optional, and an empty or whitespace-only value shows no note.
    if (group.dependsOn && !group.dependsOn->trimmed().isEmpty())
        col->addWidget(greyNote(QStringLiteral("Depends on: ") + *group.dependsOn));
    col->addWidget(greyNote(QStringLiteral("Select exactly 1 option"), 12));
    col->addWidget(greyNote(QStringLiteral("Default option price will be zero"), 12));

    GroupOptions options;
    readGroupOptionsOf(options, variationsOf(m_state), index);
    // The options area gets a fold toggle only when not saving, and an add action only when the
    // group is editable.
    if (!saving)
        options.toggle = [this, index] { m_state->variationGroups().toggleVariationOptions(index); };
    // Rows are built on demand by index, so the area can ask for row i each time it rebuilds.
    options.row = [this, index, editable](int i) { return variationOptionRow(index, i, editable); };
    if (editable)
        options.add = [this, index] { m_state->variationGroups().addOption(index); };
    col->addWidget(new GroupOptionsArea(std::move(options), compact));
    return card;
}

QWidget* EditMenuItemScreen::variationOptionRow(int groupIndex, int optionIndex, bool editable)
{
    VariationDraft& group = m_state->variations()[groupIndex];
    VariationOptionDraft& option = group.options[optionIndex];
    const bool single = !group.isMulti();
    // Only single-choice groups have a default; in a multi group, isDefault is ignored here and no
    // chip is shown.
    const bool isDefault = single && option.isDefault;
    // A default option's stored price is forced to "0" before the field shows it: "150" becomes
    // "0", while " 0 " already trims to "0" and is kept as typed.
    if (isDefault && option.priceText.trimmed() != QLatin1String("0"))
        option.priceText = QStringLiteral("0");
    const auto groups = variationsOf(m_state);
    auto* name = boundMiniField(this, QStringLiteral("Option Name"), QStringLiteral("optionNameField"), option.name,
        !editable, false, intoOption(groups, groupIndex, optionIndex, &VariationOptionDraft::name));
    auto* price = boundMiniField(this, QStringLiteral("Price (PKR)"), QStringLiteral("optionPriceField"),
        option.priceText, !editable || isDefault, true,
        intoOption(groups, groupIndex, optionIndex, &VariationOptionDraft::priceText));
    QAbstractButton* chip = nullptr;
    if (single) {
        chip = makeDefaultChip(isDefault);
        // The chip appears in every single-choice row but is disabled when the group is not
        // editable.
        chip->setEnabled(editable);
        connect(chip, &QAbstractButton::clicked, this,
            [this, groupIndex, optionIndex] { m_state->variationGroups().chooseDefaultOption(groupIndex, optionIndex); });
    }
    AppIconButton* remove = groupTrashButton(QStringLiteral("removeOptionButton"), 32);
    // Without editable, the button is still shown but gets no press handler.
    if (editable)
        remove->setOnPressed([this, groupIndex, optionIndex] { m_state->variationGroups().removeOption(groupIndex, optionIndex); });
    return optionRow(isDefault, name, price, chip, remove);
}

// ---- Add-ons --------------------------------------------------------------------------------

bool EditMenuItemScreen::addOnsLoading() const
{
    // An existing item's add-on groups come with its variation groups.
    return m_state->loadingAddOnGroups() || m_state->loadingVariations();
}

void EditMenuItemScreen::fillAddOns(bool force)
{
    // Here the signature holds only the saving and loading flags, then for each group its template
    // use, link state, option count and id; there is no failure flag because this section sets no
    // failure status.
    QStringList sig{QString::number(m_state->saving()), QString::number(addOnsLoading())};
    for (const ItemAddOnDraft& g : m_state->addOns()) {
        sig << QStringLiteral("%1%2/%3/%4")
                   .arg(g.usesTemplate())
                   .arg(g.unlinkTemplate)
                   .arg(g.options.size())
                   .arg(g.id);
    }
    m_addOns->fill(sig.join('|'), force, [this] { return addOnsSection(); });
    syncGroupOptionAreas(m_addOns->content());
}

QWidget* EditMenuItemScreen::addOnsSection()
{
    GroupsSection section;
    section.name = QStringLiteral("addOnsSection");
    section.heading = QStringLiteral("Add-ons");
    section.icon = MenuIcon::grid;
    section.count = int(m_state->addOns().size());
    section.emptyText = QStringLiteral("No add-ons added yet.");
    section.emptyName = QStringLiteral("noAddOnsText");
    section.createText = QStringLiteral("Create Add-on Group");
    section.buttonsName = QStringLiteral("addOnButtons");
    // There is no failure branch here: while either read runs, the skeleton is shown, and no
    // status is set otherwise.
    if (addOnsLoading())
        section.status = centredSkeleton();
    section.card = [this](int i) { return addOnCard(i); };
    section.onCreate = [this] { m_state->addOnGroups().addCustomAddOnGroup(); };
    section.onFromTemplate = [this] { return m_state->addOnGroups().addAddOnFromTemplate(); };
    // Groups added while the item's own are read would be replaced by them.
    section.buttonsOff = m_state->saving() || m_state->loadingVariations();
    return groupsSection(section, m_arrangement.compact);
}

QWidget* EditMenuItemScreen::addOnCard(int index)
{
    const bool compact = m_arrangement.compact;
    const bool saving = m_state->saving();
    ItemAddOnDraft& group = m_state->addOns()[index];
    const bool editable = m_state->isEditable(group);
    QVBoxLayout* col = nullptr;
    std::function<void()> remove;
    // While saving, the remove closure stays empty and groupCard receives an empty function;
    // variation cards always pass a remove action.
    if (!saving)
        remove = [this, index] { m_state->addOnGroups().removeAddOnGroup(index); };
    QFrame* card = groupCard(QStringLiteral("addOnCard"), index, QStringLiteral("Add-on Group %1").arg(index + 1),
        group.usesTemplate(), std::move(remove), &col);

    if (group.usesTemplate()) {
        col->addWidget(templateNameField(group.templateName, compact));
        // Unlike variations, add-on groups have no local-template branch, so every template-backed
        // group shows the link control.
        col->addWidget(linkControl(group.unlinkTemplate,
            QStringLiteral("Keep this add-on group linked. Values are read-only."),
            QStringLiteral("Template values copied. Edits affect only this item."),
            QStringLiteral("Template values are read-only while linked."),
            [this, index] { m_state->addOnGroups().toggleAddOnTemplateLink(index); }));
    }

    const auto groups = addOnsOf(m_state);
    // Here the title follows editable, so a non-editable add-on group's title is read-only, while
    // a variation's title always stays editable.
    col->addWidget(groupTitleField(this, group.title, compact, !editable, intoGroup(groups, index, &ItemAddOnDraft::title)));

    auto* limits = new QHBoxLayout;
    limits->setSpacing(8);
    // Min and Max are kept as text in minSelectText and maxSelectText, as numeric fields taking
    // half the row each; nothing is parsed here.
    limits->addWidget(boundMiniField(this, QStringLiteral("Min"), QStringLiteral("minField"), group.minSelectText,
                          !editable, true, intoGroup(groups, index, &ItemAddOnDraft::minSelectText)),
        1);
    limits->addWidget(boundMiniField(this, QStringLiteral("Max"), QStringLiteral("maxField"), group.maxSelectText,
                          !editable, true, intoGroup(groups, index, &ItemAddOnDraft::maxSelectText)),
        1);
    col->addLayout(limits);

    GroupOptions options;
    readGroupOptionsOf(options, groups, index);
    if (!saving)
        options.toggle = [this, index] { m_state->addOnGroups().toggleAddOnOptions(index); };
    options.row = [this, index, editable](int i) { return addOnOptionRow(index, i, editable); };
    if (editable)
        options.add = [this, index] { m_state->addOnGroups().addAddOnOption(index); };
    col->addWidget(new GroupOptionsArea(std::move(options), compact));
    return card;
}

QWidget* EditMenuItemScreen::addOnOptionRow(int groupIndex, int optionIndex, bool editable)
{
    // Add-on options have no default, so the row gets no chip and is never tinted, and the price
    // field depends only on editable.
    const ItemAddOnOptionDraft& option = m_state->addOns()[groupIndex].options[optionIndex];
    const auto groups = addOnsOf(m_state);
    auto* name = boundMiniField(this, QStringLiteral("Option Name"), QStringLiteral("optionNameField"), option.name,
        !editable, false, intoOption(groups, groupIndex, optionIndex, &ItemAddOnOptionDraft::name));
    auto* price = boundMiniField(this, QStringLiteral("Price (PKR)"), QStringLiteral("optionPriceField"),
        option.priceText, !editable, true, intoOption(groups, groupIndex, optionIndex, &ItemAddOnOptionDraft::priceText));
    AppIconButton* remove = groupTrashButton(QStringLiteral("removeOptionButton"), 32);
    if (editable)
        remove->setOnPressed([this, groupIndex, optionIndex] { m_state->addOnGroups().removeAddOnOption(groupIndex, optionIndex); });
    return optionRow(false, name, price, nullptr, remove);
}
