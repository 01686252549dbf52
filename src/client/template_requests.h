#pragma once

// Parameters of the add-on group and variation template operations.

#include "client/api_operation.h"

struct AddonGroupFields {
    QString name;
    int minSelect = 0;
    int maxSelect = 0;
    int sortOrder = 0;
};

struct AddonGroupOptionUpdate {
    QString optionId;
    QString name;
    qint64 priceDelta = 0;
    int sortOrder = 0;
};

struct VariationTemplateFields {
    QString name;
    QString selectionTitle; // blank: the name
    QString description;
};

struct VariationTemplateOptionUpdate {
    QString optionId;
    QString name;
    qint64 priceDelta = 0;
    int displayOrder = 0;
    Json attributes; // sent as given; JSON null when none
};
