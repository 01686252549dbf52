#include "screens/shell/admin_auth_gate.h"

#include "screens/shell/admin_login_screen.h"
#include "screens/shell/screen_registry.h"
#include "platform/stack_trace.h"
#include "services/admin_session.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_skeleton.h"
#include "widgets/keyboard_habits.h"
#include "widgets/load_failure_view.h"
#include "client/admin_api_exception.h"
#include "theme/glyphs/nav_glyphs.h"

#include <QStackedLayout>
#include <QTimer>
#include <QHBoxLayout>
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
    content->show();
    // A change of what the gate shows is a page change: the new content
    // takes the focus before the old one hides.
    keyboard_habits::pageOpens(content, old);
    m_stack->setCurrentWidget(content);
    if (old) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    emit contentChanged(content);
}

QWidget* AdminAuthGate::unreachablePage()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    auto* message = new LoadFailureView;
    message->setObjectName(QStringLiteral("backendUnreachable"));
    message->setMaximumWidth(520);
    message->setHeading(unreachableHeading, glyph::WifiOff);
    message->showFailure(ScreenState::LoadFailure{unreachableText, unreachableHeading});
    QPointer<AdminAuthGate> self = this;
    connect(message, &MessageState::retryRequested, this, [self] {
        if (!self || self->m_loading)
            return;
        self->m_loading = true;
        self->setContent(loadingPage());
        spawnDetached(self->load());
    });
    // Centred in a row rather than aligned in the column: an aligned widget
    // takes the height its text needs at the column's full width, and a
    // narrower card then has too little for its wrapped lines (the badge
    // lay over the title). In the row it is as wide as it is measured.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(message, 2);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    auto* page = new AdaptiveAdminScaffold(body);
    page->setObjectName(QStringLiteral("BackendUnreachablePage"));
    return page;
}

QCoro::Task<void> AdminAuthGate::load()
{
    QPointer<AdminAuthGate> self = this;
    std::optional<AdminProfile> profile;
    std::exception_ptr failure;
    bool unreachable = false;
    try {
        profile = co_await AdminSession::instance().loadForCurrentUser();
    } catch (const AdminApiException& e) {
        unreachable = e.isUnreachable();
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (unreachable) {
        // The stored session needed renewing and the backend is not there: it
        // is kept, and the person is offered another try, not a password.
        AppLogger::i(QStringLiteral("Loading the stored session: the backend could not be reached; the session is kept."));
        if (!self)
            co_return;
        m_loading = false;
        setContent(unreachablePage());
        co_return;
    }
    if (failure) {
        // The gate always ends: a load that fails (a preference write that
        // does not go through, say) is logged and leads to the sign-in screen.
        AppLogger::e(QStringLiteral("Loading the stored session failed; showing the sign-in screen."),
                     describeException(failure), captureStackTrace(1));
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
