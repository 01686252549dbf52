// The payment card's save as a plan, without widgets or a backend: the writes
// that the stored records, the branch on screen and the choice give; the box
// as a load ticks it; which branches a save that stopped part way reached; the
// names a widening announces.

#include "support/test_registry.h"

#include "screens/settings/payment_save_plan.h"

#include <QTest>

namespace {

// The branch on screen is B1; B1 and B2 are the member's, B9 is not.
const QString kHere = QStringLiteral("B1");

QList<Branch> listedBranches()
{
    return {Branch::fromApi(Json{{"id", "B1"}, {"name", "Gulberg"}}),
        Branch::fromApi(Json{{"id", "B2"}, {"name", " DHA Phase 5 "}})};
}

// "pay-1 all on", "pay-2 B2 off", "pay-3 all on online title=Quorvel": id,
// "all" or the own record's branch, the switch, then the method (card unless
// "online") and an online account title.
QList<PaymentSettingRecord> recordsOf(const QStringList& specs)
{
    QList<PaymentSettingRecord> out;
    for (const QString& spec : specs) {
        const QStringList t = spec.split(QLatin1Char(' '));
        PaymentSettingRecord r;
        r.id = t[0];
        r.allBranches = t[1] == QLatin1String("all");
        r.branchId = r.allBranches ? QString() : t[1];
        r.enabled = t[2] == QLatin1String("on");
        r.preferred = r.enabled;
        r.method = t.contains(QStringLiteral("online")) ? QStringLiteral("ONLINE") : QStringLiteral("CARD");
        for (const QString& part : t) {
            if (part.startsWith(QLatin1String("title=")))
                r.accountTitle = part.mid(6);
        }
        if (r.method == QLatin1String("ONLINE")) {
            r.accountMethodName = QStringLiteral("Bank Transfer");
            r.accountNumber = QStringLiteral("0123");
            r.bankName = QStringLiteral("Habib Bank");
        }
        out << r;
    }
    return out;
}

// "CARD on all", "ONLINE off one title=Quorvel".
QList<PaymentChoice> choicesOf(const QStringList& specs)
{
    QList<PaymentChoice> out;
    for (const QString& spec : specs) {
        const QStringList t = spec.split(QLatin1Char(' '));
        PaymentChoice c;
        c.method = t[0];
        c.enabled = t[1] == QLatin1String("on");
        c.applyToAllBranches = t[2] == QLatin1String("all");
        if (c.method == QLatin1String("ONLINE")) {
            c.accountMethodName = QStringLiteral("Bank Transfer");
            c.accountNumber = QStringLiteral("0123");
            c.bankName = QStringLiteral("Habib Bank");
            c.accountTitle = t.value(3).mid(6);
        }
        out << c;
    }
    return out;
}

// "PUT pay-1 all on", "POST B1 off", with " online <title>" for online.
QStringList describe(const QList<payment_save::Write>& writes)
{
    QStringList out;
    for (const payment_save::Write& w : writes) {
        QString line = w.settingId ? QStringLiteral("PUT ") + *w.settingId : QStringLiteral("POST");
        line += QLatin1Char(' ') + (w.applyToAllBranches ? QStringLiteral("all") : w.branchId.value_or(QStringLiteral("-")));
        line += w.isEnabled ? QStringLiteral(" on") : QStringLiteral(" off");
        if (w.paymentMethod == QLatin1String("ONLINE"))
            line += QStringLiteral(" online ") + w.accountTitle;
        out << line;
    }
    return out;
}

} // namespace

class TestPaymentSavePlan : public QObject {
    Q_OBJECT

private slots:
    // The writes, and whose own setting the notice under a ticked box names
    // (the branches whose own record the save changes).
    void plansTheWrites_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QStringList>("replaced");
        const QStringList shared{"pay-1 all on", "pay-2 B1 on", "pay-3 B2 off", "pay-4 B9 on"};
        // Left as loaded: the record the card shows, with its own scope.
        QTest::newRow("as loaded, ticked, own record here")
            << QStringList{"pay-1 all on", "pay-2 B1 on", "pay-3 B2 on", "pay-4 B9 on"} << QStringList{"CARD on all"}
            << QStringList{"PUT pay-2 B1 on"} << QStringList();
        QTest::newRow("as loaded, ticked, following all branches")
            << QStringList{"pay-1 all on", "pay-3 B2 on"} << QStringList{"CARD on all"} << QStringList{"PUT pay-1 all on"}
            << QStringList();
        QTest::newRow("as loaded, unticked, following all branches")
            << QStringList{"pay-1 all on", "pay-3 B2 off"} << QStringList{"CARD on one"} << QStringList{"PUT pay-1 all on"}
            << QStringList();
        QTest::newRow("as loaded, shown record without an id")
            << QStringList{" all on"} << QStringList{"CARD on all"} << QStringList() << QStringList();
        QTest::newRow("as loaded, stored nowhere") << QStringList() << QStringList{"CARD off one"} << QStringList()
                                                   << QStringList();
        // Online changed beside card ticked and left as loaded: card sends
        // the one write, no other branch's record.
        QTest::newRow("online changed, card as loaded")
            << QStringList{"pay-1 all on", "pay-2 B1 on", "pay-3 B2 on", "pay-7 B1 on online title=Old"}
            << QStringList{"ONLINE on one title=New", "CARD on all"}
            << QStringList{"PUT pay-7 B1 on online New", "PUT pay-2 B1 on"} << QStringList();
        // Kept to the branch: its own records that do not hold the choice
        // (the shown one whatever it holds), the others as they are.
        QTest::newRow("one, own record") << shared << QStringList{"CARD off one"} << QStringList{"PUT pay-2 B1 off"}
                                         << QStringList();
        QTest::newRow("one, three own records")
            << QStringList{"pay-1 all on", "pay-2 B1 on", "pay-5 B1 on", "pay-6 B1 off"} << QStringList{"CARD off one"}
            << QStringList{"PUT pay-2 B1 off", "PUT pay-5 B1 off"} << QStringList();
        QTest::newRow("one, following all branches, changed")
            << QStringList{"pay-1 all on", "pay-3 B2 off"} << QStringList{"CARD off one"} << QStringList{"POST B1 off"}
            << QStringList();
        QTest::newRow("one, narrowed, following all branches as it was")
            << QStringList{"pay-1 all on", "pay-3 B2 on"} << QStringList{"CARD on one"} << QStringList() << QStringList();
        QTest::newRow("one, stored nowhere, on") << QStringList() << QStringList{"CARD on one"}
                                                 << QStringList{"POST B1 on"} << QStringList();
        QTest::newRow("one, only another branch's") << QStringList{"pay-3 B2 on"} << QStringList{"CARD on one"}
                                                    << QStringList{"POST B1 on"} << QStringList();
        // For all branches: the records of all branches, then the own
        // records, this branch's first; a record that holds the choice
        // already is left unless the card shows it.
        QTest::newRow("all, switched off")
            << shared << QStringList{"CARD off all"}
            << QStringList{"PUT pay-1 all off", "PUT pay-2 B1 off", "PUT pay-4 B9 off"} << QStringList{"B1", "B9"};
        QTest::newRow("all, widened as shown")
            << shared << QStringList{"CARD on all"} << QStringList{"PUT pay-2 B1 on", "PUT pay-3 B2 on"}
            << QStringList{"B2"};
        QTest::newRow("all, from a branch without its own")
            << QStringList{"pay-3 B2 off", "pay-1 all on", "pay-4 B9 on"} << QStringList{"CARD on all"}
            << QStringList{"PUT pay-1 all on", "PUT pay-3 B2 on"} << QStringList{"B2"};
        QTest::newRow("all, two records of all branches")
            << QStringList{"pay-1 all on", "pay-6 all on"} << QStringList{"CARD off all"}
            << QStringList{"PUT pay-1 all off", "PUT pay-6 all off"} << QStringList();
        QTest::newRow("all, none of all branches yet")
            << QStringList{"pay-3 B2 off"} << QStringList{"CARD on all"} << QStringList{"POST all on", "PUT pay-3 B2 on"}
            << QStringList{"B2"};
        QTest::newRow("all, stored nowhere, on") << QStringList() << QStringList{"CARD on all"}
                                                 << QStringList{"POST all on"} << QStringList();
        QTest::newRow("all, stored nowhere, off") << QStringList() << QStringList{"CARD off all"} << QStringList()
                                                  << QStringList();
        QTest::newRow("all, a record without an id is left")
            << QStringList{" all on", "pay-3 B2 off"} << QStringList{"CARD on all"}
            << QStringList{"POST all on", "PUT pay-3 B2 on"} << QStringList{"B2"};
        // Online carries the details shown to every record it writes; online goes first.
        QTest::newRow("online for all, card for one")
            << QStringList{"pay-2 B1 on", "pay-7 all off online title=Old", "pay-8 B2 on online title=Own"}
            << QStringList{"ONLINE on all title=New", "CARD off one"}
            << QStringList{"PUT pay-7 all on online New", "PUT pay-8 B2 on online New", "PUT pay-2 B1 off"}
            << QStringList{"B2"};
        QTest::newRow("online for all, one branch holds the details")
            << QStringList{"pay-7 all on online title=Old", "pay-8 B2 on online title=New", "pay-9 B9 on online title=Own"}
            << QStringList{"ONLINE on all title=New"}
            << QStringList{"PUT pay-7 all on online New", "PUT pay-9 B9 on online New"} << QStringList{"B9"};
    }
    void plansTheWrites()
    {
        QFETCH(QStringList, records);
        QFETCH(QStringList, choices);
        const QList<PaymentSettingRecord> held = recordsOf(records);
        const QList<PaymentChoice> chosen = choicesOf(choices);
        QTEST(describe(payment_save::plan(held, kHere, chosen)), "writes");
        QStringList replaced;
        for (const PaymentChoice& c : chosen)
            replaced << payment_save::replacedBranches(held, kHere, c);
        QTEST(replaced, "replaced");
    }

    // What a load shows: the branch's own record before one of all branches,
    // and the box ticked only when every record of the method agrees.
    void boxOnLoading_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("shownId");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("all branches only") << QStringList{"pay-1 all on"} << "pay-1" << true << true;
        QTest::newRow("own agrees") << QStringList{"pay-1 all off", "pay-2 B1 off"} << "pay-2" << false << true;
        QTest::newRow("own differs") << QStringList{"pay-1 all on", "pay-2 B1 off"} << "pay-2" << false << false;
        QTest::newRow("another branch differs")
            << QStringList{"pay-1 all on", "pay-2 B1 on", "pay-3 B9 off"} << "pay-2" << true << false;
        QTest::newRow("every branch agrees")
            << QStringList{"pay-1 all on", "pay-2 B1 on", "pay-3 B9 on"} << "pay-2" << true << true;
        QTest::newRow("two of all branches differ")
            << QStringList{"pay-1 all off", "pay-6 all on"} << "pay-6" << true << false;
        QTest::newRow("own only") << QStringList{"pay-2 B1 on"} << "pay-2" << true << false;
        QTest::newRow("online details differ")
            << QStringList{"pay-7 all on online title=A", "pay-8 B1 on online title=B"} << "pay-8" << true << false;
        QTest::newRow("nothing stored") << QStringList() << QString() << false << false;
    }
    void boxOnLoading()
    {
        QFETCH(QStringList, records);
        const QList<PaymentSettingRecord> list = recordsOf(records);
        const QString method = records.join(QLatin1Char(' ')).contains(QLatin1String("online")) ? QStringLiteral("ONLINE")
                                                                                                : QStringLiteral("CARD");
        const std::optional<PaymentSettingRecord> shown = payment_save::shownRecord(list, kHere, method);
        QTEST(shown ? shown->id : QString(), "shownId");
        const PaymentChoice loaded = payment_save::loadedChoice(list, kHere, method);
        QTEST(loaded.enabled, "on");
        QTEST(loaded.applyToAllBranches, "ticked");
    }

    // The load of the branch and the business's list merged: the branch's
    // own records are its own, the others come once.
    void mergesTheTwoLists()
    {
        const QList<PaymentSettingRecord> merged = payment_save::mergeLoads(kHere,
            {Json{{"id", "pay-1"}, {"paymentMethod", "card "}, {"applyToAllBranches", "yes"}, {"isEnabled", 1}},
                Json{{"id", " pay-2 "}, {"paymentMethod", "CARD"}, {"isEnabled", false}}},
            {Json{{"id", "pay-1"}, {"paymentMethod", "CARD"}, {"applyToAllBranches", true}},
                Json{{"id", "pay-2"}, {"paymentMethod", "CARD"}, {"branchId", "B1"}},
                Json{{"id", "pay-3"}, {"paymentMethod", "CARD"}, {"branchId", " B2 "}, {"isActive", true}},
                Json{{"paymentMethod", "CARD"}, {"branchId", "B2"}}});
        QStringList seen;
        for (const PaymentSettingRecord& r : merged)
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(r.id, r.method, r.allBranches ? QStringLiteral("all") : r.branchId,
                            r.enabled ? QStringLiteral("on") : QStringLiteral("off"));
        QCOMPARE(seen, (QStringList{"pay-1 CARD all on", "pay-2 CARD B1 off", "pay-3 CARD B2 off"}));
        QVERIFY(merged[2].preferred);
    }

    // A save whose writes stopped after `wentThrough`: which branches hold
    // the choice, said by name (B9, outside the member's list, counted).
    // Read back without the other branches' own records, only the branch on
    // screen is said.
    void saysWhichBranchesTookIt_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<int>("wentThrough");
        QTest::addColumn<bool>("othersHeld");
        QTest::addColumn<QString>("text");
        const QStringList shared{"pay-1 all on", "pay-2 B1 on", "pay-4 B9 on"};
        QTest::newRow("first write failed") << shared << QStringList{"CARD off all"} << 0 << true
                                            << "Not saved for Gulberg, DHA Phase 5 and 1 branch outside your list. "
                                               "Save again to finish.";
        QTest::newRow("second write failed") << shared << QStringList{"CARD off all"} << 1 << true
                                             << "Saved for DHA Phase 5; not saved for Gulberg and 1 branch outside "
                                                "your list. Save again to finish.";
        QTest::newRow("third write failed") << shared << QStringList{"CARD off all"} << 2 << true
                                            << "Saved for Gulberg and DHA Phase 5; not saved for 1 branch outside your "
                                               "list. Save again to finish.";
        // Kept to the branch: only the branch on screen was aimed at.
        QTest::newRow("online took, card did not")
            << QStringList{"pay-2 B1 on", "pay-3 B2 on"} << QStringList{"ONLINE on one title=New", "CARD off one"} << 1
            << true << "Not saved for Gulberg. Save again to finish.";
        QTest::newRow("other branches not read back")
            << shared << QStringList{"CARD off all"} << 1 << false << "Not saved for Gulberg. Save again to finish.";
        // Card left as loaded beside online: card aims at the branch alone.
        QTest::newRow("online failed beside card as loaded")
            << QStringList{"pay-1 all on", "pay-2 B1 on", "pay-4 B9 on"} << QStringList{"ONLINE on one title=New", "CARD on all"}
            << 0 << true << "Not saved for Gulberg. Save again to finish.";
        QTest::newRow("every branch holds it")
            << QStringList{"pay-1 all on", "pay-2 B1 off"} << QStringList{"CARD off all"} << 1 << true
            << "Saved for Gulberg and DHA Phase 5, but a change did not go through. Save again to finish.";
    }
    void saysWhichBranchesTookIt()
    {
        QFETCH(QStringList, records);
        QFETCH(QStringList, choices);
        QFETCH(int, wentThrough);
        QFETCH(bool, othersHeld);
        const QList<PaymentSettingRecord> planned = recordsOf(records);
        QList<PaymentSettingRecord> held = planned;
        const QList<PaymentChoice> chosen = choicesOf(choices);
        const QList<payment_save::Write> writes = payment_save::plan(planned, kHere, chosen);
        QVERIFY(wentThrough < writes.size());
        for (int i = 0; i < wentThrough; ++i)
            payment_save::apply(held, writes[i], writes[i].settingId ? QString() : QStringLiteral("pay-new"));
        const payment_save::Outcome outcome
            = payment_save::outcome(planned, held, kHere, chosen, QStringList{"B1", "B2"}, othersHeld);
        QTEST(payment_save::outcomeText(outcome, listedBranches()), "text");
    }

    void namesTheReplacedBranches_data()
    {
        QTest::addColumn<QStringList>("branchIds");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << QStringList{"B1"} << "Replaces the own setting of Gulberg.";
        QTest::newRow("two, in the list's order")
            << QStringList{"B2", "B1"} << "Replaces the own setting of Gulberg and DHA Phase 5.";
        QTest::newRow("one outside the list")
            << QStringList{"B1", "B9"} << "Replaces the own setting of Gulberg and 1 branch outside your list.";
        QTest::newRow("all named and one outside") << QStringList{"B9", "B2", "B1"}
                                                  << "Replaces the own setting of Gulberg, DHA Phase 5 and 1 branch "
                                                     "outside your list.";
        QTest::newRow("two outside, one naming none")
            << QStringList{"B9", ""} << "Replaces the own setting of 2 branches outside your list.";
        QTest::newRow("none") << QStringList() << QString();
    }
    void namesTheReplacedBranches()
    {
        QFETCH(QStringList, branchIds);
        QTEST(payment_save::replaceNotice(branchIds, listedBranches()), "text");
    }
};

OVENLARK_TEST(TestPaymentSavePlan)
#include "tst_payment_save_plan.moc"
