/*
 * Checks that json::dump keeps ".0" on whole-number decimals while integers stay bare, so 8.0 and
 * 8 write differently.
 */
#include "support/run_task.h"
#include "support/test_registry.h"

#include "helpers/json.h"

#include <QTest>

class TestJsonDump : public QObject {
    Q_OBJECT
private slots:
    void decimalsKeepFraction()
    {
        Json v = {{"a", 8.0}, {"b", 8}, {"c", 2.5}};
        QCOMPARE(json::dump(v), QStringLiteral("{\"a\":8.0,\"b\":8,\"c\":2.5}"));
    }
};
OVENLARK_TEST(TestJsonDump)
#include "tst_smoke.moc"
