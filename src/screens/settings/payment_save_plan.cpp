/*
 * Works out how a save of payment methods turns into backend writes, and what that save achieved.
 * mergeLoads merges the stored records from the branch list and the business list, shownRecord
 * picks the record a branch displays, and loadedChoice turns it into the card's starting choice.
 * plan compares each choice with the records and lists the writes, and apply folds each answered
 * write back into the records. outcome plans again against the records as they were planned, then
 * checks each aimed-at branch against the records read back. The text functions turn branch ids
 * into names for notices.
 */
#include "screens/settings/payment_save_plan.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kOnline = QStringLiteral("ONLINE");

const Json* eitherOf(const Json& record, const char* first, const char* second)
{
    const Json* value = json::find(record, first);
    // The first key wins whenever it is present.
    return value ? value : json::find(record, second);
}

// The account details as the backend keeps them (the service sends them trimmed).
QStringList accountOf(const QString& method, const QString& methodName, const QString& title,
    const QString& number, const QString& bank, const QString& iban)
{
    // Methods other than online compare as an empty list, so stray account fields never make two
    // records differ.
    if (method != kOnline)
        return {};
    return {methodName.trimmed(), title.trimmed(), number.trimmed(), bank.trimmed(), iban.trimmed()};
}

QStringList accountOf(const PaymentSettingRecord& r)
{
    return accountOf(r.method, r.accountMethodName, r.accountTitle, r.accountNumber, r.bankName, r.iban);
}

QStringList accountOf(const PaymentChoice& c)
{
    return accountOf(c.method, c.accountMethodName, c.accountTitle, c.accountNumber, c.bankName, c.iban);
}

// Two records that a widening would leave as they are, each for the other.
bool agree(const PaymentSettingRecord& a, const PaymentSettingRecord& b)
{
    // Only the enabled flag and the trimmed account are compared, leaving out the id, the scope
    // and the preferred flag.
    return a.enabled == b.enabled && accountOf(a) == accountOf(b);
}

QList<PaymentSettingRecord> ofMethod(const QList<PaymentSettingRecord>& records, const QString& method)
{
    QList<PaymentSettingRecord> out;
    for (const PaymentSettingRecord& r : records) {
        if (r.method == method)
            out << r;
    }
    return out;
}

// Records for all branches are excluded whatever their branchId holds.
bool isOwnOf(const PaymentSettingRecord& r, const QString& branchId) { return !r.allBranches && r.branchId == branchId; }

void appendOnce(QStringList& list, const QString& value)
{
    if (!list.contains(value))
        list << value;
}

QString joinedPhrase(const QStringList& parts)
{
    // For example, [A] gives "A", [A, B, C] gives "A, B and C", and an empty list gives an empty
    // string.
    if (parts.size() <= 1)
        return parts.value(0);
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
}

} // namespace

// ---- records ---------------------------------------------------------------------------------

PaymentSettingRecord PaymentSettingRecord::fromApi(const Json& record)
{
    PaymentSettingRecord r;
    r.id = json::trimmedText(json::find(record, "id"));
    r.method = json::trimmedText(json::find(record, "paymentMethod")).toUpper();
    r.allBranches = json::flagOf(json::find(record, "applyToAllBranches"));
    r.branchId = r.allBranches ? QString() : json::trimmedText(json::find(record, "branchId"));
    r.enabled = json::flagOf(eitherOf(record, "isEnabled", "enabled"));
    // An enabled record always counts as preferred, whatever the active flag says.
    r.preferred = json::flagOf(eitherOf(record, "isActive", "active")) || r.enabled;
    r.accountMethodName = json::textOf(json::find(record, "accountMethodName"));
    r.accountTitle = json::textOf(json::find(record, "accountTitle"));
    r.accountNumber = json::textOf(json::find(record, "accountNumber"));
    r.bankName = json::textOf(json::find(record, "bankName"));
    r.iban = json::textOf(json::find(record, "iban"));
    return r;
}

PaymentSettingRecord PaymentSettingRecord::written(
    const BillingSettingsService::PaymentSettingInput& input, const QString& id)
{
    PaymentSettingRecord r;
    r.id = id;
    r.method = input.paymentMethod.trimmed().toUpper();
    r.allBranches = input.applyToAllBranches;
    // Builds the record the same way fromApi does, so an applied write compares like a loaded one.
    r.branchId = r.allBranches ? QString() : input.branchId.value_or(QString()).trimmed();
    r.enabled = input.isEnabled;
    r.preferred = input.isEnabled;
    if (r.method == kOnline) {
        r.accountMethodName = input.accountMethodName.trimmed();
        r.accountTitle = input.accountTitle.trimmed();
        r.accountNumber = input.accountNumber.trimmed();
        r.bankName = input.bankName.trimmed();
        r.iban = input.iban.trimmed();
    }
    return r;
}

QList<PaymentSettingRecord> payment_save::mergeLoads(
    const QString& branchId, const QList<Json>& branchList, const QList<Json>& businessList)
{
    QList<PaymentSettingRecord> out;
    QSet<QString> seen;
    for (const Json& json : branchList) {
        PaymentSettingRecord r = PaymentSettingRecord::fromApi(json);
        // Branch-list records that are not for all branches are tied to the branch the list was
        // read for.
        if (!r.allBranches)
            r.branchId = branchId;
        if (!r.id.isEmpty())
            seen.insert(r.id);
        out << r;
    }
    for (const Json& json : businessList) {
        const PaymentSettingRecord r = PaymentSettingRecord::fromApi(json);
        // Business-list records without an id are dropped, and an id seen first in the branch list
        // wins.
        if (r.id.isEmpty() || seen.contains(r.id))
            continue;
        seen.insert(r.id);
        out << r;
    }
    return out;
}

std::optional<PaymentSettingRecord> payment_save::shownRecord(
    const QList<PaymentSettingRecord>& records, const QString& branchId, const QString& method)
{
    QList<PaymentSettingRecord> candidates;
    for (const PaymentSettingRecord& r : records) {
        if (r.method == method && (r.allBranches || r.branchId == branchId))
            candidates << r;
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // Own records rank before records for all branches, then preferred before not, and stable_sort
    // keeps the load order among equals. For example, an own disabled record (0,1) beats a
    // preferred record for all branches (1,0).
    const auto rank = [](const PaymentSettingRecord& r) { return std::pair(r.allBranches ? 1 : 0, r.preferred ? 0 : 1); };
    std::stable_sort(candidates.begin(), candidates.end(),
        [&](const PaymentSettingRecord& a, const PaymentSettingRecord& b) { return rank(a) < rank(b); });
    return candidates.first();
}

PaymentChoice payment_save::loadedChoice(
    const QList<PaymentSettingRecord>& records, const QString& branchId, const QString& method)
{
    PaymentChoice c;
    c.method = method;
    if (const std::optional<PaymentSettingRecord> shown = shownRecord(records, branchId, method)) {
        c.enabled = shown->enabled;
        c.accountMethodName = shown->accountMethodName;
        c.accountTitle = shown->accountTitle;
        c.accountNumber = shown->accountNumber;
        c.bankName = shown->bankName;
        c.iban = shown->iban;
    }
    // Apply-to-all starts ticked only when a record for all branches exists and every record of
    // the method, own ones included, agrees with the first such record.
    const QList<PaymentSettingRecord> mine = ofMethod(records, method);
    const auto all = std::find_if(mine.cbegin(), mine.cend(), [](const PaymentSettingRecord& r) { return r.allBranches; });
    c.applyToAllBranches = all != mine.cend()
        && std::all_of(mine.cbegin(), mine.cend(), [&](const PaymentSettingRecord& r) { return agree(r, *all); });
    return c;
}

bool payment_save::holds(const std::optional<PaymentSettingRecord>& record, const PaymentChoice& choice)
{
    // With no record, the method counts as held only when the choice is off.
    if (!record)
        return !choice.enabled;
    return record->enabled == choice.enabled && accountOf(*record) == accountOf(choice);
}

bool payment_save::leftAsLoaded(
    const QList<PaymentSettingRecord>& records, const QString& branchId, const PaymentChoice& choice)
{
    const PaymentChoice loaded = loadedChoice(records, branchId, choice.method);
    return loaded.enabled == choice.enabled && loaded.applyToAllBranches == choice.applyToAllBranches
        && accountOf(loaded) == accountOf(choice);
}

QStringList payment_save::replacedBranches(
    const QList<PaymentSettingRecord>& records, const QString& branchId, const PaymentChoice& choice)
{
    QStringList out;
    // Only a widened choice that differs from the loaded one replaces own settings. Each branch
    // whose own record does not hold the choice is listed once.
    if (!choice.applyToAllBranches || leftAsLoaded(records, branchId, choice))
        return out;
    for (const PaymentSettingRecord& r : records) {
        if (r.method == choice.method && !r.allBranches && !holds(r, choice))
            appendOnce(out, r.branchId);
    }
    return out;
}

QList<payment_save::Write> payment_save::plan(
    const QList<PaymentSettingRecord>& records, const QString& branchId, const QList<PaymentChoice>& choices)
{
    QList<Write> out;
    for (const PaymentChoice& choice : choices) {
        const QList<PaymentSettingRecord> mine = ofMethod(records, choice.method);
        const std::optional<PaymentSettingRecord> shown = shownRecord(records, branchId, choice.method);
        const QString shownId = shown ? shown->id : QString();
        Write base;
        base.paymentMethod = choice.method;
        base.isEnabled = choice.enabled;
        base.accountMethodName = choice.accountMethodName;
        base.accountTitle = choice.accountTitle;
        base.accountNumber = choice.accountNumber;
        base.bankName = choice.bankName;
        base.iban = choice.iban;
        // A stored record keeps its scope and its branch.
        const auto update = [&](const PaymentSettingRecord& r) {
            Write w = base;
            w.applyToAllBranches = r.allBranches;
            // An own record with an empty branch id is written without one.
            w.branchId = r.allBranches || r.branchId.isEmpty() ? std::nullopt : std::optional<QString>(r.branchId);
            w.settingId = r.id;
            out << w;
        };
        const auto create = [&](bool allBranches) {
            Write w = base;
            w.applyToAllBranches = allBranches;
            w.branchId = allBranches ? std::nullopt : std::optional<QString>(branchId);
            out << w;
        };
        // The record the card shows is written whatever changed; the others
        // only when they do not hold the choice yet.
        const auto wanted = [&](const PaymentSettingRecord& r) {
            return !r.id.isEmpty() && (r.id == shownId || !holds(r, choice));
        };
        // An unchanged choice still rewrites the shown record, or writes nothing when there is
        // none.
        if (leftAsLoaded(records, branchId, choice)) {
            if (!shownId.isEmpty())
                update(*shown);
            continue;
        }
        if (!choice.applyToAllBranches) {
            bool hasOwn = false;
            for (const PaymentSettingRecord& r : mine) {
                // Own records without an id cannot be updated, so they do not count as the
                // branch's own.
                if (!isOwnOf(r, branchId) || r.id.isEmpty())
                    continue;
                hasOwn = true;
                if (wanted(r))
                    update(r);
            }
            // A branch that shows the choice through the records of all
            // branches keeps following them.
            if (!hasOwn && !holds(shown, choice))
                create(false);
            continue;
        }
        // Widening a method that has no records to off needs no write.
        if (mine.isEmpty() && !choice.enabled)
            continue;
        // Every record of all branches (a pair left by earlier saves would
        // otherwise keep the old value for some), then the own records, the
        // branch's first.
        bool hasAll = false;
        for (const PaymentSettingRecord& r : mine) {
            if (!r.allBranches || r.id.isEmpty())
                continue;
            hasAll = true;
            if (wanted(r))
                update(r);
        }
        // A record for all branches is created when none is stored.
        if (!hasAll)
            create(true);
        for (const PaymentSettingRecord& r : mine) {
            if (isOwnOf(r, branchId) && wanted(r))
                update(r);
        }
        for (const PaymentSettingRecord& r : mine) {
            if (!r.allBranches && r.branchId != branchId && wanted(r))
                update(r);
        }
    }
    return out;
}

void payment_save::apply(QList<PaymentSettingRecord>& records, const Write& write, const QString& answerId)
{
    const QString target = write.settingId.value_or(QString()).trimmed();
    // The backend's answered id is used when it is non-empty, and otherwise the write's own target
    // id.
    const QString id = answerId.trimmed().isEmpty() ? target : answerId.trimmed();
    const PaymentSettingRecord after = PaymentSettingRecord::written(write, id);
    // The record with the target id is replaced, while a write with no target, or with an unknown
    // one, is appended.
    if (!target.isEmpty()) {
        for (PaymentSettingRecord& r : records) {
            if (r.id == target) {
                r = after;
                return;
            }
        }
    }
    records << after;
}

payment_save::Outcome payment_save::outcome(const QList<PaymentSettingRecord>& planned,
    const QList<PaymentSettingRecord>& held, const QString& branchId, const QList<PaymentChoice>& choices,
    const QStringList& listedBranchIds, bool othersHeld)
{
    // The branches judged are the listed ones, this branch, and every branch named by an own
    // record either before or after the save.
    QStringList known = listedBranchIds;
    appendOnce(known, branchId);
    for (const QList<PaymentSettingRecord>* records : {&planned, &held}) {
        for (const PaymentSettingRecord& r : *records) {
            if (!r.allBranches)
                appendOnce(known, r.branchId);
        }
    }
    // The branches each written method aimed at.
    QList<std::pair<PaymentChoice, QStringList>> aims;
    // Planning again against the records as they were planned shows which methods were written.
    const QList<Write> writes = plan(planned, branchId, choices);
    for (const PaymentChoice& choice : choices) {
        const bool written = std::any_of(
            writes.cbegin(), writes.cend(), [&](const Write& w) { return w.paymentMethod == choice.method; });
        if (!written)
            continue;
        const bool everywhere
            = othersHeld && choice.applyToAllBranches && !leftAsLoaded(planned, branchId, choice);
        aims.emplaceBack(choice, everywhere ? known : QStringList{branchId});
    }
    Outcome out;
    for (const QString& branch : std::as_const(known)) {
        bool aimed = false;
        bool took = true;
        for (const auto& [choice, branches] : std::as_const(aims)) {
            if (!branches.contains(branch))
                continue;
            aimed = true;
            // A branch took the save only if every method aimed at it now shows the choice.
            took = took && holds(shownRecord(held, branch, choice.method), choice);
        }
        if (aimed)
            (took ? out.took : out.missed) << branch;
    }
    return out;
}

// ---- texts -----------------------------------------------------------------------------------

QString payment_save::branchesPhrase(const QStringList& branchIds, const QList<Branch>& listed)
{
    QStringList parts;
    QSet<QString> named;
    for (const Branch& b : listed) {
        const QString name = b.name().trimmed();
        // Listed branches are named once each, in list order, while ids that are not listed or
        // have no name are counted together, as in "A and 2 branches outside your list".
        if (branchIds.contains(b.id()) && !name.isEmpty() && !named.contains(b.id())) {
            parts << name;
            named.insert(b.id());
        }
    }
    QSet<QString> rest;
    for (const QString& id : branchIds) {
        if (!named.contains(id))
            rest.insert(id);
    }
    if (!rest.isEmpty()) {
        parts << (rest.size() == 1 ? QStringLiteral("1 branch outside your list")
                                   : QStringLiteral("%1 branches outside your list").arg(rest.size()));
    }
    return joinedPhrase(parts);
}

QString payment_save::replaceNotice(const QStringList& branchIds, const QList<Branch>& listed)
{
    if (branchIds.isEmpty())
        return QString();
    return QStringLiteral("Replaces the own setting of %1.").arg(branchesPhrase(branchIds, listed));
}

QString payment_save::outcomeText(const Outcome& outcome, const QList<Branch>& listed)
{
    const QString took = branchesPhrase(outcome.took, listed);
    const QString missed = branchesPhrase(outcome.missed, listed);
    QString said;
    // Each mix of took and missed gets its own sentence, both empty gives a general failure, and
    // every case ends with the save-again text.
    if (!took.isEmpty() && !missed.isEmpty())
        said = QStringLiteral("Saved for %1; not saved for %2.").arg(took, missed);
    else if (!missed.isEmpty())
        said = QStringLiteral("Not saved for %1.").arg(missed);
    else if (!took.isEmpty())
        said = QStringLiteral("Saved for %1, but a change did not go through.").arg(took);
    else
        said = QStringLiteral("The payment methods were not saved.");
    return said + QLatin1Char(' ') + saveAgainText;
}
