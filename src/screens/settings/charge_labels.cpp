/*
 * Turns a charge rule's codes and amounts into the texts and glyphs the charge screens show. Each
 * label function passes its code through chargeCode, compares the result with a few known codes,
 * and falls back to a default for anything else. effectivePaymentValues gives the per-method
 * amounts that valueLabel and paymentMethodsLabel summarise, and branchName reads the rule's scope
 * against a branch list.
 */
#include "screens/settings/charge_labels.h"

#include "helpers/money_format.h"
#include "theme/glyphs/billing_glyphs.h"
#include "theme/glyphs/details_glyphs.h"
#include "theme/glyphs/stages_glyphs.h"

#include <algorithm>

namespace charge_rule {

// ---- labels ----------------------------------------------------------------------------------

QString kindLabel(const QString& kind)
{
    // Any code other than FEE or DEDUCTION, blank or unknown included, reads as Tax; the subtitle,
    // hint and icon below fall back the same way.
    const QString c = chargeCode(kind);
    if (c == QLatin1String("FEE"))
        return QStringLiteral("Fee");
    if (c == QLatin1String("DEDUCTION"))
        return QStringLiteral("Deduction");
    return QStringLiteral("Tax");
}

QString kindSubtitle(const QString& kind)
{
    const QString c = chargeCode(kind);
    if (c == QLatin1String("FEE"))
        return QStringLiteral("Extra service charge");
    if (c == QLatin1String("DEDUCTION"))
        return QStringLiteral("Reduce the bill");
    return QStringLiteral("Government tax");
}

QString nameHint(const QString& kind)
{
    const QString c = chargeCode(kind);
    if (c == QLatin1String("FEE"))
        return QStringLiteral("Packaging Fee");
    if (c == QLatin1String("DEDUCTION"))
        return QStringLiteral("Discount");
    return QStringLiteral("GST");
}

AppGlyph kindIcon(const QString& kind)
{
    const QString c = chargeCode(kind);
    if (c == QLatin1String("FEE"))
        return glyph::Coins;
    if (c == QLatin1String("DEDUCTION"))
        return glyph::Tag;
    return glyph::Receipt;
}

QString methodLabel(const QString& method)
{
    // A method other than ALL, ONLINE or CARD, blank included, shows as Cash, as in methodIcon.
    const QString c = chargeCode(method);
    if (c == QLatin1String("ALL"))
        return QStringLiteral("All methods");
    if (c == QLatin1String("ONLINE"))
        return QStringLiteral("Online");
    if (c == QLatin1String("CARD"))
        return QStringLiteral("Card");
    return QStringLiteral("Cash");
}

AppGlyph methodIcon(const QString& method)
{
    const QString c = chargeCode(method);
    if (c == QLatin1String("ALL"))
        return glyph::Wallet;
    if (c == QLatin1String("ONLINE"))
        return glyph::Bank;
    if (c == QLatin1String("CARD"))
        return glyph::PaymentCard;
    return glyph::Banknote;
}

QString valueTypeLabel(const QString& type)
{
    // Only FIXED_PRICE counts as a fixed amount; every other type reads as a percentage, here and
    // in the two functions below.
    return chargeCode(type) == QLatin1String("FIXED_PRICE") ? QStringLiteral("Fixed amount") : QStringLiteral("Percentage");
}

QString valueTypeSubtitle(const QString& type)
{
    return chargeCode(type) == QLatin1String("FIXED_PRICE") ? QStringLiteral("Flat PKR amount")
                                                      : QStringLiteral("Percent of order subtotal");
}

AppGlyph valueTypeIcon(const QString& type)
{
    return chargeCode(type) == QLatin1String("FIXED_PRICE") ? glyph::Banknote : glyph::Percent;
}

// ---- amounts ---------------------------------------------------------------------------------

QString formatChargeAmount(double amount, const QString& deductionType)
{
    // Compared as given, without chargeCode: only the exact text PERCENTAGE gets the percent sign,
    // and any other type goes through money::plain.
    if (deductionType == QLatin1String("PERCENTAGE"))
        return money::number(amount) + QLatin1Char('%');
    return money::plain(amount);
}

MethodAmounts effectivePaymentValues(const ChargeRuleAdmin& rule)
{
    // Per-method amounts, when the rule has any, win over the single method and value.
    if (!rule.paymentMethodValues.isEmpty())
        return rule.paymentMethodValues;
    MethodAmounts out;
    const QString method = chargeCode(rule.paymentMethod);
    // ALL spreads the one value over each entry of methods; any other method yields a single
    // entry.
    if (method == QLatin1String("ALL")) {
        for (const QString& each : methods)
            out.set(each, rule.value);
    } else {
        out.set(method, rule.value);
    }
    return out;
}

QString valueLabel(const ChargeRuleAdmin& rule)
{
    const MethodAmounts amounts = effectivePaymentValues(rule);
    const auto& entries = amounts.entries();
    if (entries.isEmpty())
        return QString();
    bool same = true;
    // Amounts are compared by their formatted text, so two amounts that money::number renders
    // alike count as the same.
    const QString first = money::number(entries.first().second);
    for (const auto& entry : entries)
        same = same && money::number(entry.second) == first;
    if (entries.size() == 1 || same)
        return formatChargeAmount(entries.first().second, rule.deductionType);
    // Two differing amounts are spelled out: CASH 5 and CARD 7 on a PERCENTAGE rule give the Cash
    // label with 5% and the Card label with 7%, joined by a comma. Three or more give a count such
    // as 3 values.
    if (entries.size() == 2) {
        QStringList parts;
        for (const auto& entry : entries)
            parts.append(methodLabel(entry.first) + QLatin1Char(' ') + formatChargeAmount(entry.second, rule.deductionType));
        return parts.join(QStringLiteral(", "));
    }
    return QStringLiteral("%1 values").arg(entries.size());
}

QString paymentMethodsLabel(const ChargeRuleAdmin& rule)
{
    const QStringList keys = effectivePaymentValues(rule).methods();
    // All methods needs CASH, ONLINE and CARD all present; any other set of two or more gives a
    // count.
    if (keys.contains(QStringLiteral("CASH")) && keys.contains(QStringLiteral("ONLINE")) && keys.contains(QStringLiteral("CARD")))
        return QStringLiteral("All methods");
    if (keys.size() == 1)
        return methodLabel(keys.first());
    return QStringLiteral("%1 methods").arg(keys.size());
}

QString branchName(const ChargeRuleAdmin& rule, const QList<Branch>& branches, bool branchesAreEveryBranch)
{
    // The backend's mark wins before any id is looked at.
    if (rule.applyToAllBranches)
        return QStringLiteral("All branches");
    QStringList listed;
    for (const Branch& b : branches) {
        const QString id = b.id().trimmed();
        if (!id.isEmpty())
            listed.append(id);
    }
    // Covering every non-blank listed id means every branch only when the list is the whole
    // business; for a member's own list the count or name below is shown. With listed A and B and
    // a rule for A, B and C on the owner's list, the result is All branches.
    if (branchesAreEveryBranch && !listed.isEmpty() && !rule.branchIds.isEmpty()
        && std::all_of(listed.cbegin(), listed.cend(), [&](const QString& id) { return rule.branchIds.contains(id); }))
        return QStringLiteral("All branches");
    if (rule.branchIds.size() > 1)
        return QStringLiteral("%1 branches").arg(rule.branchIds.size());
    // A single id shows that branch's name when the list holds it; otherwise the check falls
    // through to the rule's branchId, and then to a generic text.
    if (rule.branchIds.size() == 1) {
        for (const Branch& b : branches) {
            if (b.id() == rule.branchIds.first())
                return b.name();
        }
    }
    for (const Branch& b : branches) {
        if (b.id() == rule.branchId)
            return b.name();
    }
    return QStringLiteral("Selected branch");
}

} // namespace charge_rule
