#include "screens/shell/admin_auth_gate.h"

#include "screens/shell/admin_login_screen.h"
#include "screens/shell/screen_registry.h"
#include "platform/stack_trace.h"
#include "services/admin_session.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_skeleton.h"

#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
AdminAuthGate::SignedInHook& signedInHook()
{
    static AdminAuthGate::SignedInHook hook;
    return hook;
}

QWidget* loadingPage()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->addStretch(1);
    layout->addWidget(new AppSkeleton(52, 52, AppSkeleton::Shape::Circle), 0, Qt::AlignCenter);
    layout->addStretch(1);
    return new AdaptiveAdminScaffold(body);
}
} // namespace

void AdminAuthGate::setSignedInHook(SignedInHook hook) { signedInHook() = std::move(hook); }

AdminAuthGate::AdminAuthGate(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminAuthGate"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    spawnDetached(load());
    // The placeholder only when the stored session is still being read (a
    // load that finished at once has already put its page in).
    if (m_loading)
        setContent(loadingPage());
}

void AdminAuthGate::setContent(QWidget* content)
{
    QWidget* old = m_content;
    m_content = content;
    m_stack->addWidget(content);
    m_stack->setCurrentWidget(content);
    if (old) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    emit contentChanged(content);
}

QCoro::Task<void> AdminAuthGate::load()
{
    QPointer<AdminAuthGate> self = this;
    std::optional<AdminProfile> profile;
    try {
        profile = co_await AdminSession::instance().loadForCurrentUser();
    } catch (...) {
        // The gate always ends: a load that fails (a preference write that
        // does not go through, say) is logged and leads to the sign-in screen.
        AppLogger::e(QStringLiteral("Loading the stored session failed; showing the sign-in screen."),
                     describeException(std::current_exception()), captureStackTrace(1));
        profile.reset();
    }
    if (!self)
        co_return;
    m_loading = false;
    if (!profile) {
        setContent(new AdminLoginScreen());
        co_return;
    }
    setContent(createScreen(profile->role == AdminRole::dispatcher ? ScreenId::liveOrders : ScreenId::dashboard));
    // After the frame that shows it: warm-up and update check, while the gate is still shown.
    const AdminProfile shown = *profile;
    QTimer::singleShot(0, this, [self, shown] {
        if (!self || !self->isVisible())
            return;
        if (signedInHook())
            signedInHook()(self, shown);
    });
}
