#pragma once

// The payment methods card's save, planned without sending anything: every
// payment setting the card's load listed (the branch's and, when they could
// be read, every other branch's), the branch on screen and the person's
// choice per method give the writes, in the order they are sent.
//
// A method is stored as records of all branches and as branches' own
// records; a branch's own record wins over the records of all branches.
// Each save writes the record the card shows for the branch for each stored
// method, with that record's own scope; beyond it only what the person
// changed is written:
// - Left as loaded (switch, box and details as the records give them): that
//   one write, nothing else.
// - Kept to the branch (the box unticked): the branch's own records that do
//   not hold the choice (one is created when there is none). A branch
//   without an own record that already shows the choice through the records
//   of all branches sends nothing, nor does a method stored nowhere that
//   stays off.
// - For all branches (the box ticked): every record of all branches (one is
//   created when there is none) and every branch's own record of the method
//   that does not hold the choice yet, so that every branch ends with it.
// A save again after one that failed part way plans from the records read
// back, and so sends only what is still missing.
//
// The same records say what the card shows for the branch, whether its box
// is ticked, which branches' own settings a widening replaces, and, after a
// save that failed part way and was read back, which branches hold the
// choice and which do not.

#include "helpers/json.h"
#include "models/branch.h"
#include "services/billing_settings_service.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One payment method setting as the backend listed it.
struct PaymentSettingRecord {
    QString id;     // trimmed; "" when it has none (shown, never written)
    QString method; // trimmed and upper-cased
    bool allBranches = false;
    // An own record's branch, trimmed ("" when it names none).
    QString branchId;
    bool enabled = false;
    // Preferred among alike records ("isActive", else enabled).
    bool preferred = false;
    // As loaded, untrimmed.
    QString accountMethodName;
    QString accountTitle;
    QString accountNumber;
    QString bankName;
    QString iban;

    static PaymentSettingRecord fromApi(const Json& record);
    // A record as a write leaves it: the sent values under `id`.
    static PaymentSettingRecord written(const BillingSettingsService::PaymentSettingInput& input, const QString& id);
};

// What the person chose for one method.
struct PaymentChoice {
    QString method; // "ONLINE" or "CARD"
    bool enabled = false;
    bool applyToAllBranches = false;
    QString accountMethodName;
    QString accountTitle;
    QString accountNumber;
    QString bankName;
    QString iban;
};

namespace payment_save {

using Write = BillingSettingsService::PaymentSettingInput;

inline const QString saveAgainText = QStringLiteral("Save again to finish.");

// The records of the branch's load (its own records and those of all
// branches, in the order listed; an own record listed there is the branch's
// whatever branch it names), then the other records of the business's list
// that have an id and are not listed already.
QList<PaymentSettingRecord> mergeLoads(
    const QString& branchId, const QList<Json>& branchList, const QList<Json>& businessList);

// The record that decides the method at `branchId`: its own before one of all
// branches, among alike an enabled (or active) one, else the first listed.
std::optional<PaymentSettingRecord> shownRecord(
    const QList<PaymentSettingRecord>& records, const QString& branchId, const QString& method);

// The choice as loaded: the shown record's values, and the box ticked when a
// record of all branches is there and it, the other records of all branches
// and every branch's own record of the method agree (switch, and for online
// the account details).
PaymentChoice loadedChoice(const QList<PaymentSettingRecord>& records, const QString& branchId, const QString& method);

// Whether `record` (none: nothing stored) gives what `choice` asks.
bool holds(const std::optional<PaymentSettingRecord>& record, const PaymentChoice& choice);

// Whether `choice` is the method as the records give it at `branchId`
// (loadedChoice: switch, box and, for online, the details).
bool leftAsLoaded(const QList<PaymentSettingRecord>& records, const QString& branchId, const PaymentChoice& choice);

// The branches whose own record of the method a save of `choice` for all
// branches replaces: those that do not hold it yet, in the order listed (""
// for an own record that names no branch). None for a choice kept to the
// branch or left as loaded.
QStringList replacedBranches(
    const QList<PaymentSettingRecord>& records, const QString& branchId, const PaymentChoice& choice);

// The writes of a save, online first.
QList<Write> plan(const QList<PaymentSettingRecord>& records, const QString& branchId,
    const QList<PaymentChoice>& choices);

// `records` after `write` went through (`answerId`: the id the backend gave,
// "" to keep the written record's).
void apply(QList<PaymentSettingRecord>& records, const Write& write, const QString& answerId);

// Which branches a save planned from `planned` reached, as `held` (the
// records read back) says: each branch a method it wrote aimed at holds
// every choice aimed at it, or does not. A method written for all branches
// aims at every branch known (listed, or named by an own record) when `held`
// holds the other branches' own records, else at the branch on screen alone,
// as does every other method. Branch ids in the order of `listedBranchIds`,
// then the others as the records name them.
struct Outcome {
    QStringList took;
    QStringList missed;
};
Outcome outcome(const QList<PaymentSettingRecord>& planned, const QList<PaymentSettingRecord>& held,
    const QString& branchId, const QList<PaymentChoice>& choices, const QStringList& listedBranchIds,
    bool othersHeld);

// "Gulberg", "Gulberg and DHA Phase 5", "Gulberg, DHA Phase 5 and 1 branch
// outside your list": the branches of `listed` by name in its order, the
// rest counted.
QString branchesPhrase(const QStringList& branchIds, const QList<Branch>& listed);
// "Replaces the own setting of Gulberg and DHA Phase 5."
QString replaceNotice(const QStringList& branchIds, const QList<Branch>& listed);
// What the card says after a save that failed part way.
QString outcomeText(const Outcome& outcome, const QList<Branch>& listed);

} // namespace payment_save
