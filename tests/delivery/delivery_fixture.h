/*
 * Builds the environment for driving DeliveryManagementState in a test without a screen: a
 * temporary home, the backend the client is pointed at, and a seeded admin session. open() creates
 * the state and sends its message and list-sheet signals into lists. It also replaces each prompt
 * and the rider form with coroutines that record what was asked and answer from the public answer
 * fields. A test therefore sets those fields before triggering an action and reads asked, offered,
 * messages and sheets afterwards. count() and deskRequests() read the backend's request log to
 * check what the state sent.
 */
#pragma once

#include "session/session_fixture.h"
#include "support/signed_in.h"
#include "support/config_guard.h"
#include "support/fake_admin_routes.h"
#include "support/fake_backend.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include "client/admin_api_exception.h"
#include "platform/preference_store.h"
#include "screens/delivery/delivery_management_state.h"
#include "services/admin_session.h"
#include "services/branch_service.h"
#include "services/delivery_management_service.h"
#include "helpers/clock.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace deliverytest {

namespace seed = testsupport::admin_seed;
using testsupport::FakeRequest;
using testsupport::FakeGate;
using testsupport::FakeResponse;
using testsupport::runTask;
using testsupport::spin;
using testsupport::spinUntil;

// Returns the query parameter `key` of a recorded request, or an empty string when it is absent,
// so a missing parameter and an empty one compare the same.
inline QString query(const FakeRequest& r, const char* key) { return seed::queryValue(r, key).value_or(QString()); }

// One test's world: a fresh home, the fake backend with the admin routes, a
// signed-in tenant owner (unless told otherwise) and `selectedBranch` stored
// as the API branch selection ("" stores none). open() starts a delivery desk
// state over it whose dialogs the test answers.
struct DeliveryWorld {
    testsupport::TempHome home;
    testsupport::FakeBackend backend;
    // Declared after `backend` because members are built in declaration order and this one reads
    // backend.baseUrl(); moved above it, it would read a backend not yet constructed.
    testsupport::UseBackend use{backend.baseUrl()};
    std::unique_ptr<DeliveryManagementState> state;
    QList<UserMessage> messages;
    // Each list sheet the state asked to show, as its title paired with the rows it carried.
    QList<std::pair<QString, QList<Json>>> sheets;

    // Dialog answers: the rider chosen by label (none: dismissed), the reason typed.
    std::optional<QString> riderLabel;
    std::optional<QString> reason;
    std::optional<bool> deactivateAnswer;
    bool formSaves = false;
    // The rider passed to each opening of the rider form, in order; an empty entry means no rider
    // was passed.
    QList<std::optional<Json>> formsOpened;
    QStringList asked; // every dialog opened, in order ("Select rider", prompt titles, ...)
    // The choices given to the most recent rider picker, replaced on every call.
    QList<RiderChoice> offered;

    explicit DeliveryWorld(bool signedIn = true, const QString& selectedBranch = seed::branchId)
    {
        testsupport::startAdminConsole(backend, signedIn, selectedBranch);
    }
    ~DeliveryWorld()
    {
        // The state goes first so none of its coroutines or signal handlers outlive the Timings
        // reset, or the backend and home members that are destroyed after this body.
        state.reset();
        Timings::reset();
    }

    DeliveryManagementState& open(bool waitForLoad = true)
    {
        state = std::make_unique<DeliveryManagementState>();
        // Both connections use the state as their context, so they are dropped when a later open()
        // replaces the state.
        QObject::connect(state.get(), &DeliveryManagementState::message, state.get(),
            [this](const UserMessage& m) { messages.append(m); });
        QObject::connect(state.get(), &DeliveryManagementState::listSheetRequested, state.get(),
            [this](const QString& title, const QList<Json>& rows) { sheets.append({title, rows}); });
        // Returns the id of the first choice whose label equals riderLabel; when riderLabel is
        // unset or no label matches, the loop finishes and the answer is empty.
        state->riderPrompt = [this](QList<RiderChoice> riders) -> QCoro::Task<std::optional<QString>> {
            asked << QStringLiteral("Select rider");
            offered = riders;
            for (const RiderChoice& c : riders)
                if (riderLabel && c.label == *riderLabel)
                    co_return c.id;
            co_return std::nullopt;
        };
        state->reasonPrompt = [this](QString title) -> QCoro::Task<std::optional<QString>> {
            asked << title;
            co_return reason;
        };
        state->deactivatePrompt = [this](QString label) -> QCoro::Task<std::optional<bool>> {
            asked << QStringLiteral("Deactivate rider?:") + label;
            co_return deactivateAnswer;
        };
        // The branch list is ignored, and the answer is formSaves for any rider passed.
        state->riderForm = [this](std::optional<Json> rider, QList<Branch>) -> QCoro::Task<bool> {
            formsOpened.append(rider);
            co_return formSaves;
        };
        // start() runs detached, so without waitForLoad open() returns while loading may still be
        // under way, and the test must wait on its own.
        spawnDetached(state->start());
        if (waitForLoad)
            waitLoaded();
        return *state;
    }
    bool waitLoaded(int limitMs = 5000)
    {
        // Returns false when the limit passes with the state still loading, so a caller that needs
        // the load should check it.
        return spinUntil([this] { return !state->isLoading(); }, limitMs);
    }

    // The method must match exactly and the path only by prefix, so /api/v1/admin/riders also
    // counts /api/v1/admin/riders/<id>.
    int count(const QByteArray& method, const QByteArray& pathPrefix) const
    {
        int n = 0;
        for (const auto& r : backend.requests())
            if (r.method == method && r.path.startsWith(pathPrefix))
                ++n;
        return n;
    }
    // Requests to the backend's delivery and rider routes.
    QList<FakeRequest> deskRequests() const
    {
        QList<FakeRequest> out;
        for (const auto& r : backend.requests())
            if (r.path.startsWith("/api/v1/admin/deliveries") || r.path.startsWith("/api/v1/admin/riders"))
                out.append(r);
        return out;
    }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const UserMessage& m : messages)
            out << m.text;
        return out;
    }
};

} // namespace deliverytest
