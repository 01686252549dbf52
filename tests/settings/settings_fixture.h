#pragma once

// A signed-in owner over the fake backend with its two seeded branches
// (Ovenlark Central, active, and Ovenlark Harbour, inactive), and a settings
// controller whose prompts the test answers.

#include "orders/orders_fixture.h"
#include "support/signed_in.h"
#include "support/fake_admin_routes.h"
#include "support/widget_driving.h"

#include "screens/settings/settings_broadcast_dialog.h"
#include "screens/settings/settings_page_state.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_time_picker.h"
#include "screens/settings/tax_payment_settings_card.h"
#include "screens/settings/tax_payment_settings_state.h"
#include "widgets/app_buttons.h"
#include "services/branch_service.h"

#include <QScrollArea>
#include <QTest>
#include <QTimeEdit>

#include <QSignalSpy>

namespace settingstest {

using testsupport::FakeRequest;
using testsupport::FakeGate;
using testsupport::FakeResponse;
using testsupport::runTask;
using testsupport::spinUntil;
using testsupport::click;
namespace seed = testsupport::admin_seed;

// The window sizes the settings pictures are taken at: columns "width" and "height".
inline void addWindowSizes()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1440") << 1440 << 900;
    QTest::newRow("1280") << 1280 << 720;
    QTest::newRow("1000") << 1000 << 900;
    QTest::newRow("700") << 700 << 900;
}

struct SettingsWorld : orderstest::OrdersWorld {
    explicit SettingsWorld(bool signedIn = true, const QString& selected = seed::branchId)
        : orderstest::OrdersWorld(signedIn, selected)
    {
        BranchService::resetForTests();
        // As at start-up: the stored session is read before a page opens.
        runTask(AdminSession::instance().hydrateIfNeeded());
    }

    // Signs in again as a member of staff of `role` (as stored by sign-in).
    void signInAs(const QString& role)
    {
        AdminSession::resetForTests();
        testsupport::signInToFakeBackend(backend, role);
        runTask(AdminSession::instance().hydrateIfNeeded());
    }

    QList<Json> bodies(const QByteArray& method, const QByteArray& path) const
    {
        QList<Json> list;
        for (const auto& r : backend.requestsTo(method, path))
            list << r.json().value_or(Json());
        return list;
    }
    QByteArray slotsPath(const QString& id = seed::branchId) const
    {
        return "/api/v1/admin/branches/" + id.toUtf8() + "/opening-slots";
    }
    QByteArray settingsPath(const QString& id = seed::branchId) const
    {
        return "/api/v1/admin/branches/" + id.toUtf8() + "/delivery-settings";
    }
};

// A controller started and loaded for the first branch; its messages recorded.
struct Loaded {
    // Declared first so that it outlives the controller.
    QList<UserMessage> messages;
    SettingsPageState state;

    Loaded()
    {
        QObject::connect(&state, &ScreenState::message, &state,
                         [this](const UserMessage& m) { messages << m; });
        state.start();
    }
    bool waitLoaded()
    {
        return spinUntil([&] {
            return state.selectedBranch() && state.loadedBranchId() && !state.isLoadingBranchSettings()
                && state.hours().day(QStringLiteral("mon")).timeSlots.size() > 0;
        });
    }
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
};

// The settings page in a window of the given size; its time picker answered
// with typed keys.
struct OpenSettings {
    testsupport::NavigatorWindow win;
    SettingsScreen* screen = nullptr;

    explicit OpenSettings(int width, int height = 900)
        : win(width, height)
    {
        screen = win.pushPage(new SettingsScreen());
    }
    bool waitLoaded()
    {
        return spinUntil([&] {
            // The first load starts a frame after the branch is known.
            // The payment card loads on its own: it has ended its first load too.
            const TaxPaymentSettingsCard* card = screen->paymentCard();
            return screen->state()->body() == SettingsPageState::Body::loaded && !screen->state()->isLoadingBranchSettings()
                && screen->state()->loadedBranchId() && screen->state()->branchSettingsReads() > 0
                && (!card || (card->state()->loadSeq() > 0 && !card->state()->isLoading()));
        });
    }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return screen->findChild<T*>(name);
    }
    // Answers the time picker that opened with `time`, typed.
    void answerTime(const QString& typed)
    {
        QVERIFY(spinUntil([&] { return qobject_cast<SettingsTimePicker*>(win.nav->topDialog()); }));
        auto* picker = qobject_cast<SettingsTimePicker*>(win.nav->topDialog());
        // The picker opens with its hour selected: the time is typed at once.
        QTest::keyClicks(picker->timeField(), typed);
        click(picker->okButton());
        QVERIFY(spinUntil([&] { return win.nav->openDialogCount() == 0; }));
    }
    // Answers it after pressing `key` `times` times on its hour.
    void answerTimeByKeys(Qt::Key key, int times)
    {
        QVERIFY(spinUntil([&] { return qobject_cast<SettingsTimePicker*>(win.nav->topDialog()); }));
        auto* picker = qobject_cast<SettingsTimePicker*>(win.nav->topDialog());
        QTimeEdit* field = picker->timeField();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Home);
        for (int i = 0; i < times; ++i)
            QTest::keyClick(field, key);
        click(picker->okButton());
        QVERIFY(spinUntil([&] { return win.nav->openDialogCount() == 0; }));
    }
    // Scrolls `widget` into the page's view, as a user would before a click.
    void reveal(QWidget* widget) const
    {
        if (auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("settingsScroll")))
            scroll->ensureWidgetVisible(widget, 0, 0);
    }
    // Moves the delivery radius a step with the keyboard, as a user does
    // after clicking the slider, and presses Save.
    void nudgeRadiusAndSave()
    {
        QSlider* slider = screen->radiusSlider();
        reveal(slider);
        testsupport::click(slider);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        QVERIFY(screen->saveButton()->isEnabled());
        testsupport::click(screen->saveButton());
    }
    // Clicks "Send Notification" and answers the dialog that opens.
    SettingsBroadcastDialog* openBroadcast()
    {
        auto* button = find<QWidget>(QStringLiteral("sendNotificationButton"));
        if (!button || !spinUntil([&] { return button->isEnabled(); }))
            return nullptr;
        reveal(button);
        testsupport::click(button);
        if (!spinUntil([&] { return qobject_cast<SettingsBroadcastDialog*>(win.nav->topDialog()); }))
            return nullptr;
        return qobject_cast<SettingsBroadcastDialog*>(win.nav->topDialog());
    }
};


// A payment card the test controls.
class FakePaymentCard : public SettingsPageState::PaymentCard {
public:
    using SettingsPaymentCard::SettingsPaymentCard;
    int saves = 0;
    bool result = true;
    bool loading = false;
    bool saving = false;
    QCoro::Task<bool> saveAll() override
    {
        ++saves;
        co_return result;
    }
    bool isLoading() const override { return loading; }
    bool isSaving() const override { return saving; }
    bool dirty = false;
    bool isDirty() const override { return dirty; }
};

} // namespace settingstest
