#pragma once

#include "session/session_fixture.h"
#include "support/config_guard.h"
#include "support/log_text.h"
#include "support/fake_backend.h"
#include "support/fake_connectivity.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include "helpers/build_config.h"
#include "app/main.h"
#include "screens/shell/admin_auth_gate.h"
#include "services/admin_session.h"
#include "helpers/app_logger.h"
#include "widgets/app_feedback.h"

#include <QFile>

namespace shelltest {

using testsupport::UseBackend;

inline Json staffUser(const char* role, const char* branchId = nullptr)
{
    Json user{{"id", "u-1"}, {"email", "staff@example.com"}, {"role", role}, {"tenantName", "Saffron House"}};
    if (branchId)
        user["branchId"] = branchId;
    return user;
}

// A stored session of `role`, fresh for an hour, as an earlier run leaves it.
inline void storeSignedIn(const QString& role, const QString& branch = QString())
{
    sessiontest::storeSession(QStringLiteral("access-token"), QStringLiteral("refresh-token"),
                              QDateTime::currentMSecsSinceEpoch() + 3600 * 1000,
                              sessiontest::profileJsonFor(role, branch));
}

using testsupport::logText;

// The name of what the root page shows once the gate has loaded ("" while it loads).
inline QString shownScreen(OvenlarkAdminApp& app)
{
    auto* gate = qobject_cast<AdminAuthGate*>(app.navigator()->currentPage());
    if (gate)
        return gate->isLoading() ? QString() : gate->content()->objectName();
    QWidget* page = app.navigator()->currentPage();
    return page ? page->objectName() : QString();
}

inline QString currentToastText()
{
    AppToastView* toast = AppToast::current();
    return toast ? toast->message() : QString();
}

} // namespace shelltest
