#pragma once

// The labels, icons and amount texts both charge screens show for a charge
// rule. Pure functions.

#include "models/branch.h"
#include "models/charge_rule.h"
#include "theme/app_paint.h"

#include <QList>
#include <QString>

namespace charge_rule {

// ---- labels and icons ----
QString kindLabel(const QString& kind);
QString kindSubtitle(const QString& kind);
QString nameHint(const QString& kind);
AppGlyph kindIcon(const QString& kind);
QString methodLabel(const QString& method);
AppGlyph methodIcon(const QString& method);
QString valueTypeLabel(const QString& type);
QString valueTypeSubtitle(const QString& type);
AppGlyph valueTypeIcon(const QString& type);

// "5%" for a percentage, else "PKR 20".
QString formatChargeAmount(double amount, const QString& deductionType);
MethodAmounts effectivePaymentValues(const ChargeRuleAdmin& rule);
QString valueLabel(const ChargeRuleAdmin& rule);
QString paymentMethodsLabel(const ChargeRuleAdmin& rule);
// `branchesAreEveryBranch`: `branches` is every branch of the business (the
// owner's list). A member's own list that a rule covers says nothing of the
// branches outside it, so there "All branches" takes the rule's mark.
QString branchName(const ChargeRuleAdmin& rule, const QList<Branch>& branches, bool branchesAreEveryBranch = true);

} // namespace charge_rule
