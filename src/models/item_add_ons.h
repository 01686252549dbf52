#pragma once

// The add-ons an order item was ordered with, read the one way every view of
// the order reads them (the live order card, the order details page, both
// receipts and the WhatsApp receipt text): under every key the backend uses
// and in every shape it sends. Each view keeps its own labels and layout.

#include "helpers/json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace item_add_ons {

// The keys an item's add-ons come under, in the order they are read.
const QList<const char*>& keys();

// One line of add-ons: a group's title ("" when the record names none) and
// the names of its chosen options, in order.
struct Group {
    QString title;
    QStringList options;
    bool operator==(const Group&) const = default;
};

// How an option map names its option and its group. The card reads a bare
// "title" as the option's name. The receipt reads it as the group's title
// (its option then comes under "label" or "value"), and reads the group's
// title under "selectionTitle" too: every key either reading knows.
enum class Reading { card, receipt };

// The item's add-ons. Under each key a list of: plain names; option maps
// ({"optionName"/"name"/... , "groupName"}); or group maps whose options are
// under "selectedOptions", "options", "items" or "children". The options of
// a key without a group come together in one untitled group after the
// groups of that key. Groups of the same title (case aside) under one key are
// one. Across keys the card joins them too; the receipt keeps the first
// key's line of a title and leaves off the same line under a later key.
QList<Group> read(const Json& item, Reading reading = Reading::card);

// The text of one option or value: a name, a number, the name of an option
// map, or the names of a list joined with ", "; "" when it has none.
QString valueText(const Json* value);

} // namespace item_add_ons
