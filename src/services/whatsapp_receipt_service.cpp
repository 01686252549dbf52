/*
 * Turns an order receipt into WhatsApp-formatted text and opens it for the customer's number.
 * openFormattedReceiptForCustomer first normalises the phone with whatsAppNumberFor, then builds
 * the text with buildReceiptMessage, then tries tryLaunch on appLink and, if that fails, on
 * webLink; the outcome is one of three staff messages. Outside text passes through cleanLine or
 * cleanMultiline before it enters the message. The auto-send switch is read from PreferenceStore
 * on first use and cached in m_autoSendEnabled until it is set again or resetForTests clears it.
 */
#include "services/whatsapp_receipt_service.h"

#include "helpers/build_config.h"
#include "platform/preference_store.h"
#include "platform/url_launcher.h"
#include "services/preference_write.h"
#include "client/api_handler.h"
#include "helpers/app_logger.h"
#include "helpers/local_time.h"
#include "helpers/text_helper.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString separator = QString(20, QChar(0x2501)); // "━"

// A field of the order in the message is at most this long.
constexpr qsizetype fieldLimit = 300;

// Line breaks and tabs become spaces, runs of white space one space, other
// control characters dropped, trimmed and cut to the field limit.
QString cleanLine(const QString& text)
{
    // Breaks become spaces before control characters are dropped, so a newline keeps the words on
    // either side of it apart instead of joining them.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\t]+"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // The input is cut to four field limits first, so the regular expressions never scan an
    // unbounded text; the final cut to fieldLimit comes only after white space is collapsed.
    QString out = text.left(fieldLimit * 4);
    out.replace(breaks, QStringLiteral(" "));
    out = text_helper::withoutControlCharacters(out);
    // Collapsing runs after control characters are removed, so spaces that a removed character had
    // kept apart merge into one.
    out.replace(blanks, QStringLiteral(" "));
    return text_helper::cutTo(out.trimmed(), fieldLimit);
}

// Each line cleaned, blank lines dropped; at most four fields' worth.
QString cleanMultiline(const QString& text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QStringList lines;
    // The whole text is cut to four field limits before it is split, and each line is cut again by
    // cleanLine, so a note made of many lines is bounded as a whole.
    for (const QString& piece : text.left(fieldLimit * 4).split(lineBreaks)) {
        const QString line = cleanLine(piece);
        if (!line.isEmpty())
            lines << line;
    }
    // Blank lines and runs of breaks in the input are gone by now, so the result has single line
    // breaks only.
    return lines.join(QLatin1Char('\n'));
}

// Items beyond this count are summed up in one "+N more items" line.
constexpr int maxWrittenItems = 15;

} // namespace

WhatsAppReceiptService& WhatsAppReceiptService::instance()
{
    static WhatsAppReceiptService service;
    return service;
}

QCoro::Task<bool> WhatsAppReceiptService::isAutoSendEnabled()
{
    // A cached value is returned without touching the store; only the first read, or a read after
    // resetForTests, reaches the preference file.
    if (m_autoSendEnabled)
        co_return *m_autoSendEnabled;
    bool enabled = false;
    try {
        enabled = PreferenceStore::instance().readBool(autoSendKey).value_or(false);
    } catch (const std::exception& e) {
        AppLogger::e(QStringLiteral("Reading the WhatsApp auto-send switch failed"), QString::fromUtf8(e.what()));
        enabled = false;
    }
    // A failed read is cached as false too, so later calls do not retry the store until the switch
    // is set or reset.
    m_autoSendEnabled = enabled;
    co_return enabled;
}

QCoro::Task<void> WhatsAppReceiptService::setAutoSendEnabled(bool enabled)
{
    // requirePreferenceWritten raises before the cache is updated, so a failed write leaves the
    // remembered value as it was.
    requirePreferenceWritten(PreferenceStore::instance().setBool(autoSendKey, enabled));
    m_autoSendEnabled = enabled;
    co_return;
}

QString WhatsAppReceiptService::whatsAppNumberFor(const QString& phone)
{
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty())
        return {};
    QString kept;
    QString digits;
    // Only digits and plus signs survive; spaces, dashes and brackets are dropped. kept retains
    // the plus signs so a leading one can be detected, while digits is what is returned.
    for (const QChar c : trimmed) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            kept += c;
            digits += c;
        } else if (c == QLatin1Char('+')) {
            kept += c;
        }
    }
    // Fewer than eight digits counts as no number, which leads to the "no number" message.
    if (digits.size() < 8)
        return {};
    // A leading plus means the number is already international, e.g. "+92 300 1234567" gives
    // "923001234567".
    if (kept.startsWith(QLatin1Char('+')))
        return digits;
    // A 00 prefix is stripped when the number has more than ten digits, e.g. "0044 20 7946 0000"
    // has 14 digits and gives "442079460000".
    if (digits.startsWith(QLatin1String("00")) && digits.size() > 10)
        return digits.mid(2);
    // Checked after the 00 rule: eleven digits starting with one zero have that zero replaced by
    // 92, e.g. "0300 1234567" becomes "923001234567". Any other shape is returned unchanged.
    if (digits.startsWith(QLatin1Char('0')) && digits.size() == 11)
        return QStringLiteral("92") + digits.mid(1);
    return digits;
}

QString WhatsAppReceiptService::buildReceiptMessage(const OrderReceiptData& r) const
{
    using S = OrderReceiptService;
    QStringList lines;
    // A name that is empty after cleaning falls back to "Restaurant", so the bold heading is never
    // empty.
    QString restaurant = cleanLine(r.restaurantName);
    if (restaurant.isEmpty())
        restaurant = QStringLiteral("Restaurant");
    lines << QStringLiteral("*") + restaurant.toUpper() + QStringLiteral("*");
    lines << QStringLiteral("*ORDER RECEIPT*");
    lines << separator;
    lines << QStringLiteral("*Order #:* ") + cleanLine(r.displayOrderNumber());
    lines << QStringLiteral("*Created:* ")
                 + (r.createdAt ? LocalTime::format(*r.createdAt, S::datePattern) : QStringLiteral("--"));
    lines << QStringLiteral("*Payment:* ") + cleanLine(r.paymentLabel);
    // Optional lines are decided on the raw trimmed text, while the printed value is the cleaned
    // one.
    if (!r.branchName.trimmed().isEmpty())
        lines << QStringLiteral("*Branch:* ") + cleanLine(r.branchName);
    lines << separator;
    lines << QStringLiteral("*CUSTOMER*");
    if (!r.customerName.trimmed().isEmpty())
        lines << QStringLiteral("Name: ") + cleanLine(r.customerName);
    const QString phone = cleanLine(r.customerPhone);
    lines << QStringLiteral("Phone: ") + (phone.isEmpty() ? QStringLiteral("--") : phone);
    lines << QString();
    lines << QStringLiteral("*ADDRESS*");
    lines << (r.address.trimmed().isEmpty() ? QStringLiteral("--") : cleanMultiline(r.address));
    if (!r.notes.trimmed().isEmpty()) {
        lines << QString() << QStringLiteral("*NOTES*") << cleanMultiline(r.notes);
    }
    lines << separator;
    lines << QStringLiteral("*ITEMS*");
    if (r.items.isEmpty()) {
        lines << QStringLiteral("• --");
    } else {
        // written is the item count capped at maxWrittenItems; e.g. 18 items write 15 and leave 3
        // for the "more" line.
        const int written = std::min<int>(int(r.items.size()), maxWrittenItems);
        for (int i = 0; i < written; ++i) {
            const OrderReceiptItem& item = r.items[i];
            QString name = cleanLine(item.name);
            if (name.isEmpty())
                name = QStringLiteral("Item");
            // Numbered from 1 with quantity and name in bold, e.g. "1. *2 x Burger*".
            lines << QStringLiteral("%1. *%2 x %3*").arg(i + 1).arg(item.qty).arg(name);
            lines << QStringLiteral("   Unit: ") + S::money(item.unitPrice);
            lines << QStringLiteral("   Line total: *") + S::money(item.lineTotal) + QStringLiteral("*");
            if (!item.selectionsText.trimmed().isEmpty()) {
                // Selections arrive one per line; each is cleaned on its own and blank ones are
                // skipped.
                for (const QString& selection : item.selectionsText.split(QLatin1Char('\n'))) {
                    const QString line = cleanLine(selection);
                    if (!line.isEmpty())
                        lines << QStringLiteral("   • ") + line;
                }
            }
            if (item.discountPercent > 0) {
                lines << QStringLiteral("   Discount: %1% off (").arg(item.discountPercent) + S::money(item.originalLineTotal)
                             + QStringLiteral(")");
            }
            // A blank line separates consecutive items; none follows the last written one.
            if (i + 1 < written)
                lines << QString();
        }
        const int more = int(r.items.size()) - written;
        if (more > 0) {
            lines << QString();
            // The plural s appears only when more than one item is left out: "+1 more item", "+3
            // more items".
            lines << QStringLiteral("• +%1 more item").arg(more) + (more == 1 ? QString() : QStringLiteral("s"));
        }
    }
    lines << separator;
    lines << QStringLiteral("*BILL SUMMARY*");
    lines << QStringLiteral("Subtotal: ") + S::money(r.subtotal);
    lines << QStringLiteral("Delivery: ") + S::money(r.deliveryFee);
    // A discount of at least 1 gets a leading minus; smaller values, zero included, show as a
    // plain amount.
    lines << QStringLiteral("Discount: ")
                 + (r.discount >= 1 ? QStringLiteral("- ") + S::money(r.discount) : S::money(r.discount));
    lines << QString();
    lines << QStringLiteral("*TOTAL: ") + S::money(r.total) + QStringLiteral("*");
    lines << separator;
    lines << QStringLiteral("_Thank you for your order._");
    // Every outside text went through cleanLine; what the customer gets has
    // no control character but the line breaks of the format.
    return text_helper::withoutControlCharacters(lines.join(QLatin1Char('\n')), true).trimmed();
}

QUrl WhatsAppReceiptService::appLink(const QString& number, const QString& message)
{
    // StrictMode takes the query already encoded by encodeQuery as it is, rather than re-encoding
    // it; the message's breaks and asterisks travel percent-encoded.
    QUrl url;
    url.setScheme(QStringLiteral("whatsapp"));
    url.setHost(QStringLiteral("send"));
    const QueryParams query{{QStringLiteral("phone"), number}, {QStringLiteral("text"), message}};
    url.setQuery(QString::fromLatin1(ApiHandler::encodeQuery(query)), QUrl::StrictMode);
    return url;
}

QUrl WhatsAppReceiptService::webLink(const QString& number, const QString& message)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // The host comes from the build configuration; the number becomes the path, and only the text
    // goes into the query.
    url.setAuthority(BuildConfig::current().whatsAppWebHost.trimmed());
    url.setPath(QStringLiteral("/") + number);
    const QueryParams query{{QStringLiteral("text"), message}};
    url.setQuery(QString::fromLatin1(ApiHandler::encodeQuery(query)), QUrl::StrictMode);
    return url;
}

bool WhatsAppReceiptService::tryLaunch(const QUrl& url)
{
    // Launcher exceptions are logged and turned into false, so the caller can go on to the web
    // link.
    try {
        return UrlLauncher::current().openUrl(url);
    } catch (const std::exception& e) {
        AppLogger::e(QStringLiteral("Opening a WhatsApp link failed"), QString::fromUtf8(e.what()));
    } catch (...) {
        AppLogger::e(QStringLiteral("Opening a WhatsApp link failed"), QStringLiteral("unknown error"));
    }
    return false;
}

QCoro::Task<WhatsAppReceiptResult> WhatsAppReceiptService::openFormattedReceiptForCustomer(OrderReceiptData receipt)
{
    WhatsAppReceiptResult result;
    try {
        const QString number = whatsAppNumberFor(receipt.customerPhone);
        if (number.isEmpty()) {
            result.message = noNumberMessage;
            co_return result;
        }
        const QString message = buildReceiptMessage(receipt);
        // The web link is tried only when the app link could not be opened.
        const bool opened = tryLaunch(appLink(number, message)) || tryLaunch(webLink(number, message));
        result.ok = opened;
        result.message = opened ? openedMessage : notOpenedMessage;
    } catch (const std::exception& e) {
        AppLogger::e(QStringLiteral("Opening a WhatsApp receipt failed"), QString::fromUtf8(e.what()));
        result.ok = false;
        result.message = notOpenedMessage;
    }
    co_return result;
}
