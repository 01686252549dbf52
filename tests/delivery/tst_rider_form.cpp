/*
 * Checks RiderForm's validation, request bodies and error handling against the DeliveryWorld fake
 * backend. A new form POSTs one body to the riders endpoint. An existing rider is first PUT and
 * then has its branch list PUT to a separate endpoint. Missing required fields and a rider without
 * id stop the save before any request, and the refusal is reported through the message signal,
 * which the tests collect with QSignalSpy. The parsing of typed money fields by amountOf is
 * checked as a static function on its own.
 */
#include "delivery/delivery_fixture.h"
#include "support/test_registry.h"

#include "screens/delivery/rider_form.h"

#include <QSignalSpy>
#include <QTest>

using namespace deliverytest;

namespace {

// Only id and name vary; every other constructor argument is blank, zero or empty.
Branch branch(const char* id, const char* name)
{
    return Branch(id, name, "", 0, 0, "", "", true, 0, 0, Json::object(), std::nullopt);
}

// Returns the text of the UserMessage carried as first argument of each emitted signal, in
// emission order.
QStringList texts(const QSignalSpy& spy)
{
    QStringList out;
    for (const auto& args : spy)
        out << args.at(0).value<UserMessage>().text;
    return out;
}

} // namespace

class TestRiderForm : public QObject {
    Q_OBJECT

private slots:
    void addingSendsTheFixedBody()
    {
        DeliveryWorld world;
        RiderForm form(std::nullopt, {branch("a", "A")});
        form.setText("fullName", " Ali ");
        form.setText("phone", " 0300 ");
        form.setText("password", "   ");
        QVERIFY(runTask(form.save()));
        const auto posts = world.backend.requestsTo("POST", "/api/v1/admin/riders");
        QCOMPARE(posts.size(), 1);
        // Name and phone arrive trimmed while the password, even all spaces, is sent as typed;
        // unset fields take their defaults and branchIds stays empty because no branch was
        // toggled.
        QCOMPARE(posts.first().body,
            QByteArray(R"({"fullName":"Ali","phone":"0300","email":"","password":"   ","vehicleType":"Bike",)"
                       R"("vehicleNumber":"","commissionType":"FIXED_PER_ORDER","fixedCommissionMinor":0,)"
                       R"("distanceCommissionMinorPerKm":0,"dailySalaryMinor":0,"branchIds":[]})"));
    }

    void missingFieldsSendNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        // Each row leaves one required field missing; a name of only spaces counts as missing.
        QTest::newRow("blank name") << "   " << "0300" << "pw";
        QTest::newRow("no phone") << "Ali" << "" << "pw";
        QTest::newRow("no password") << "Ali" << "0300" << "";
    }
    void missingFieldsSendNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, password);
        DeliveryWorld world;
        RiderForm form(std::nullopt, {});
        QSignalSpy messages(&form, &RiderForm::message);
        form.setText("fullName", name);
        form.setText("phone", phone);
        form.setText("password", password);
        QVERIFY(!runTask(form.save()));
        // Exactly one message, the required-field text, and no request at all.
        QCOMPARE(texts(messages), QStringList({RiderForm::requiredMessage}));
        QVERIFY(world.deskRequests().isEmpty());
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("expected");
        // Only plain integers with an optional sign and surrounding spaces are read; decimals,
        // grouped thousands, empty text and values too large for qint64 all give 0.
        const QList<std::pair<QString, qint64>> cases = {{"12.5", 0}, {"1,000", 0}, {"", 0},
            {"1234567890123456789012345", 0}, {" 300 ", 300}, {"-250", -250}, {"+7", 7}};
        for (const auto& [typed, expected] : cases)
            QTest::addRow("\"%s\"", qPrintable(typed)) << typed << expected;
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, expected);
        QCOMPARE(RiderForm::amountOf(typed), expected);
    }

    void editingUpdatesThenAssignsBranches()
    {
        DeliveryWorld world;
        const Json rider = {{"id", "rider-7"}, {"fullName", "Kamran"}, {"phone", "1"}, {"commissionType", "PERCENTAGE"},
            {"fixedCommissionMinor", 150}, {"branches", Json::array({Json{{"id", "a"}}, Json{{"branchId", "b"}}})}};
        RiderForm form(rider, {branch("a", "A"), branch("b", "B"), branch("c", "C")});
        // The initial selection takes branch ids from either an "id" or a "branchId" key of the
        // rider's branches.
        QCOMPARE(form.branchIds(), QStringList({"a", "b"}));
        // Toggling adds c and removes a, leaving b and c in that order.
        form.toggleBranch("c");
        form.toggleBranch("a");
        QCOMPARE(form.branchIds(), QStringList({"b", "c"}));
        form.setText("dailySalaryMinor", " 300 ");
        QVERIFY(runTask(form.save()));
        const auto desk = world.deskRequests();
        QCOMPARE(desk.size(), 2);
        QCOMPARE(desk.at(0).method + " " + desk.at(0).path, QByteArray("PUT /api/v1/admin/riders/rider-7"));
        // The update body has no name or phone, keeps the rider's stored commission values, and
        // already lists the branches that the second PUT sends again.
        QCOMPARE(desk.at(0).body,
            QByteArray(R"({"vehicleType":"Bike","vehicleNumber":"","commissionType":"PERCENTAGE",)"
                       R"("fixedCommissionMinor":150,"distanceCommissionMinorPerKm":0,"dailySalaryMinor":300,)"
                       R"("branchIds":["b","c"]})"));
        QCOMPARE(desk.at(1).method + " " + desk.at(1).path, QByteArray("PUT /api/v1/admin/riders/rider-7/branches"));
        QCOMPARE(desk.at(1).body, QByteArray(R"({"branchIds":["b","c"]})"));
    }

    void failuresKeepTheFormOpen()
    {
        DeliveryWorld world;
        // A rider without id sends nothing and shows the refusal.
        RiderForm noId(Json{{"fullName", "X"}}, {});
        QSignalSpy refused(&noId, &RiderForm::message);
        QVERIFY(!runTask(noId.save()));
        // The empty id is quoted in the refusal text.
        QCOMPARE(texts(refused), QStringList({R"(Invalid id: "" cannot be used in a request path.)"}));
        QVERIFY(world.deskRequests().isEmpty());
        // Saving is not left on after the refusal.
        QVERIFY(!noId.isSaving());

        // The update passes, the branches fail: the failure shows; saving again repeats both.
        world.backend.on("PUT", "/api/v1/admin/riders/*/branches", FakeResponse::json(400, {{"message", "Bad branch"}}));
        RiderForm form(Json{{"id", "rider-7"}}, {});
        QSignalSpy messages(&form, &RiderForm::message);
        QSignalSpy saving(&form.actions(), &ActionGuard::busyChanged);
        QVERIFY(!runTask(form.save()));
        QCOMPARE(texts(messages), QStringList({"Bad branch"}));
        // busyChanged fires twice around one save, once on and once off.
        QCOMPARE(saving.size(), 2);
        QVERIFY(!runTask(form.save()));
        // After two saves, four PUTs are counted under the rider's path: the update and the branch
        // assignment are both sent again.
        QCOMPARE(world.count("PUT", "/api/v1/admin/riders/rider-7"), 4);
    }
};

OVENLARK_TEST(TestRiderForm)
#include "tst_rider_form.moc"
