/*
 * Builds, reads and writes saved printer records. Ids come from a process-wide microsecond
 * counter. The short name is normalised the same way on create and on read, so equal names compare
 * equal after a round trip.
 */
#include "models/admin_printer.h"

#include <QRegularExpression>

#include <chrono>

namespace {
// Microseconds since the epoch; never the same value twice in one process.
qint64 newIdMicros()
{
    // The last id handed out: it keeps ids strictly increasing even when two calls land in the
    // same microsecond or the clock goes back. If now and last are both 100, the id is 101.
    static qint64 last = 0;
    const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    last = qMax(now, last + 1);
    return last;
}
} // namespace

QString AdminPrinter::normalizeShortName(const QString& value)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Tabs and line breaks are also white space, so "Front\t\tdesk " gives "Front desk".
    return value.trimmed().replace(spaces, QStringLiteral(" "));
}

AdminPrinter AdminPrinter::create(const std::optional<QString>& id, const QString& shortName,
                                  const QString& systemName, const QString& systemUrl, bool autoPrint)
{
    AdminPrinter p;
    // A missing id or one made only of white space both get a generated id.
    const QString given = id ? id->trimmed() : QString();
    p.id = given.isEmpty() ? QString::number(newIdMicros()) : given;
    p.shortName = normalizeShortName(shortName);
    p.systemName = systemName.trimmed();
    p.systemUrl = systemUrl.trimmed();
    p.autoPrint = autoPrint;
    return p;
}

AdminPrinter AdminPrinter::fromJson(const Json& object)
{
    AdminPrinter p;
    p.id = json::textAt(object, {"id"}).trimmed();
    p.shortName = normalizeShortName(json::textAt(object, {"shortName", "name"}));
    p.systemName = json::textAt(object, {"systemName", "printerName"}).trimmed();
    p.systemUrl = json::textAt(object, {"systemUrl", "printerUrl"}).trimmed();
    const Json* autoPrint = json::find(object, "autoPrint");
    // Only a JSON boolean true turns it on; the string "true" or the number 1 leave it off.
    p.autoPrint = autoPrint && autoPrint->is_boolean() && autoPrint->get<bool>();
    return p;
}

Json AdminPrinter::toJson() const
{
    Json o = Json::object();
    o["id"] = json::toStd(id);
    o["shortName"] = json::toStd(shortName);
    o["systemName"] = json::toStd(systemName);
    o["systemUrl"] = json::toStd(systemUrl);
    o["autoPrint"] = autoPrint;
    return o;
}

AdminPrinter AdminPrinter::copyWith(bool newAutoPrint) const
{
    AdminPrinter p = *this;
    p.autoPrint = newAutoPrint;
    return p;
}
