#ifdef OVENLARK_HAVE_DEMO_BACKEND

// The feedback page's state against the demo backend in-process: the first
// branch holds more than one page and shows 100, the forms the page reads are
// all there, and every review that names an order names one of the demo's.

#include "feedback/feedback_fixture.h"
#include "support/signed_in.h"
#include "support/test_registry.h"

#include <QSet>

#include "client/review_api_handler.h"
#include "demo_backend.h"
#include "screens/feedback/feedback_state.h"

namespace {

const QString kDemoGulberg = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01");

class FeedbackDemoTest : public QObject {
    Q_OBJECT

private slots:
    void demoReviews()
    {
        testsupport::TempHome home;
        sessiontest::resetSingletons();
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        backend.setOrderIntervalSeconds(0);
        testsupport::UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(backend.start()));
        const QString token = testsupport::signInToDemo(backend);
        testsupport::storeSelectedBranch(kDemoGulberg);

        FeedbackState state;
        testsupport::runTask(state.load());
        QVERIFY(!state.error());
        QCOMPARE(state.reviews().size(), 50);
        // The backend's order, which is newest first.
        for (qsizetype i = 1; i < state.reviews().size(); ++i) {
            QVERIFY(state.reviews()[i - 1].createdAt && state.reviews()[i].createdAt);
            QVERIFY2(*state.reviews()[i - 1].createdAt >= *state.reviews()[i].createdAt, qPrintable(QString::number(i)));
        }

        int withoutOrder = 0, withoutPhone = 0, withoutNote = 0, unratedRider = 0, longNotes = 0;
        QSet<int> stars;
        for (const CustomerReview& r : state.reviews()) {
            withoutOrder += r.orderId.isEmpty();
            withoutPhone += r.customerPhone.isEmpty();
            withoutNote += r.foodText.isEmpty() || r.riderText.isEmpty();
            unratedRider += r.riderRating == 0;
            longNotes += r.foodText.size() > 200;
            stars.insert(int(r.stars()));
            if (!r.orderId.isEmpty())
                QVERIFY2(backend.store().order(r.orderId), qPrintable(r.orderId));
        }
        QVERIFY(withoutOrder > 0 && withoutPhone > 0 && withoutNote > 0 && unratedRider > 0 && longNotes > 0);
        QVERIFY2(stars.size() >= 4, "the star chips each list some");

        // Ratings come as numbers and as texts.
        const QList<Json> maps = testsupport::runTask(ReviewApiHandler::instance().fetchAdminReviews(token, kDemoGulberg));
        int texts = 0;
        for (const Json& m : maps)
            texts += m["food"]["rating"].is_string();
        QVERIFY(texts > 0 && texts < maps.size());
    }
};

} // namespace

OVENLARK_TEST(FeedbackDemoTest)
#include "tst_feedback_demo.moc"

#endif
