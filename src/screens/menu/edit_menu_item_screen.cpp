#include "screens/menu/edit_menu_item_screen.h"

#include "widgets/card_panel.h"
#include "widgets/labels.h"
#include "widgets/screen_body.h"

#include <QVBoxLayout>

EditMenuItemScreen::EditMenuItemScreen(EditMenuItemArgs args, QWidget* parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new ScreenBody(m_args.item ? QStringLiteral("Edit Item") : QStringLiteral("Add Item"), this);
    outer->addWidget(body);
    auto* card = new CardPanel;
    card->setTitle(heading());
    card->titleLabel()->setObjectName(QStringLiteral("itemEditorHeading"));
    card->bodyLayout()->addWidget(ui::wrappedLabel(
        QStringLiteral("The item editor opens here."), ui::mutedStyle()));
    body->contentLayout()->addWidget(card);
}

QString EditMenuItemScreen::heading() const
{
    if (!m_args.item)
        return QStringLiteral("Add Item");
    const QString name = m_args.item->name.trimmed();
    return name.isEmpty() ? QStringLiteral("Unnamed item") : name;
}
