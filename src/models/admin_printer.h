#pragma once

#include "helpers/json.h"

#include <QString>

#include <optional>

// One receipt printer saved on this computer: a short name the staff chose for
// one of the system's printers, and whether accepted orders print on it
// without asking.
class AdminPrinter {
public:
    QString id;
    QString shortName;  // normalised: trimmed, inner runs of white space as one space
    QString systemName; // the printer's display name as the system reports it
    QString systemUrl;  // the printer's address: identifies it when printing
    bool autoPrint = false;

    // The text trimmed, every run of white space replaced by one space.
    static QString normalizeShortName(const QString& value);

    // A new record: a blank id becomes the current time in microseconds since the epoch.
    static AdminPrinter create(const std::optional<QString>& id, const QString& shortName,
                               const QString& systemName, const QString& systemUrl, bool autoPrint);

    // Reads one stored object; "name", "printerName" and "printerUrl" stand in
    // for missing main keys; "autoPrint" is on only when it is the boolean true.
    static AdminPrinter fromJson(const Json& object);
    // The stored object, keys in the order id, shortName, systemName, systemUrl, autoPrint.
    Json toJson() const;

    AdminPrinter copyWith(bool newAutoPrint) const;

    bool isUsable() const { return !shortName.isEmpty() && !systemUrl.isEmpty(); }

    bool operator==(const AdminPrinter&) const = default;
};

// The outcome of printing on one printer: "Sent", "Cancelled" or the failure's text.
struct PrinterPrintResult {
    bool ok = false;
    QString message;

    bool operator==(const PrinterPrintResult&) const = default;
};
