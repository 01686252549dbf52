#pragma once

// The console's self-update. Once per run (after start-up, and again when the
// sign-in gate opens a signed-in session until one check has loaded) the
// running version is compared with the backend's app-version record merged
// with the Windows update manifest. An older console is offered an update, one
// below the minimum version (or a forced update) must take it. Accepting
// downloads the installer into "quorvel_admin_updates" in the temporary
// folder, checks its signature, starts it and ends the console 350 ms later;
// without an installer address the update website is opened instead.

#include "models/admin_app_version_info.h"
#include "helpers/async.h"
#include "helpers/installable.h"
#include "helpers/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A failure of the download-and-launch flow; its text is shown in the dialog.
class UpdateError : public std::runtime_error {
public:
    explicit UpdateError(const QString& text)
        : std::runtime_error(text.toStdString())
    {
    }
};

// The state of one shown update dialog and its "Download Update" step. The
// dialog widget shows it and calls download(); tests drive it directly.
class UpdateDialogModel : public QObject {
    Q_OBJECT
public:
    UpdateDialogModel(bool forced, AdminAppVersionInfo info);

    static inline const QString titleForced = QStringLiteral("Update Required");
    static inline const QString titleOffered = QStringLiteral("Update Available");
    static inline const QString messageText = QStringLiteral(
        "A newer Windows admin app is available. Download and run the installer to update this device.");
    static inline const QString notConfiguredText = QStringLiteral("Windows update link is not configured yet.");
    static inline const QString preparingText = QStringLiteral("Preparing download...");
    static inline const QString laterText = QStringLiteral("Later");
    static inline const QString downloadText = QStringLiteral("Download Update");

    bool forced() const { return m_forced; }
    const AdminAppVersionInfo& info() const { return m_info; }
    bool downloading() const { return m_downloading; }
    double progress() const { return m_progress; }
    const std::optional<QString>& errorText() const { return m_errorText; }

    QString title() const { return m_forced ? titleForced : titleOffered; }
    // "Latest version 1.2.0", or "" without a latest version.
    QString latestVersionText() const;
    // "Downloading 42%", or "Preparing download..." before any progress.
    QString progressText() const;
    // An installer or website address the console may use.
    bool hasLaunchTarget() const;
    bool showsLater() const { return !m_forced; }
    bool laterEnabled() const { return !m_downloading; }
    bool downloadEnabled() const { return hasLaunchTarget() && !m_downloading; }
    // Closing by a tap outside, the back key or Escape.
    bool canDismiss() const { return !m_forced && !m_downloading; }

    // "Download Update": downloads and starts the installer (or opens the
    // website) and schedules the exit; a failure is shown as the error text.
    QCoro::Task<void> download();

    // The dialog has closed: later progress and failures are dropped.
    void markClosed() { m_shown = false; }
    bool isShown() const { return m_shown; }

signals:
    void changed();

private:
    bool m_forced;
    AdminAppVersionInfo m_info;
    bool m_downloading = false;
    double m_progress = 0.0;
    std::optional<QString> m_errorText;
    bool m_shown = true;
};

// Shows the update dialog; the UI layer installs one at start-up.
class UpdateDialogPresenter : public InstallableHook<UpdateDialogPresenter> {
public:
    virtual ~UpdateDialogPresenter() = default;
    // False when there is no root navigator on screen to show it on.
    virtual bool canShow() = 0;
    // Shows the dialog for `model`; completes when it has closed.
    virtual QCoro::Task<void> show(std::shared_ptr<UpdateDialogModel> model) = 0;
};

class UpdateService {
public:
    static inline const QString updatesFolderName = QStringLiteral("quorvel_admin_updates");
    static inline const QString fallbackFileName = QStringLiteral("quorvel_admin_update.exe");
    static inline const QString invalidUrlText = QStringLiteral("Windows update URL is invalid.");
    static inline const QString missingUrlText = QStringLiteral("Windows update download URL is missing.");
    // %1: the website's address, shown so that it can be opened by hand.
    static inline const QString websiteNotOpenedText
        = QStringLiteral("The update website could not be opened. Open %1 in a browser to download the update.");

    static UpdateService& instance();
    // A fresh service (tests only).
    static void resetForTests();

    // Checks once per run; never fails. Concurrent calls share one check, so
    // they never open two dialogs.
    QCoro::Task<void> checkForUpdate();

    bool isLoaded() const { return m_loaded; }
    bool isDialogOpen() const { return m_dialogOpen; }

    // ---- steps ----
    QCoro::Task<AdminAppVersionInfo> loadVersionInfo(std::optional<QString> tenantHint);
    QCoro::Task<std::optional<AdminAppVersionInfo>> fetchWindowsManifestInfo();
    bool isBelowTarget(const QString& target) const;
    // None when the running console needs no update; else whether it is forced.
    std::optional<bool> updateDemand(const AdminAppVersionInfo& info) const;
    static QString currentVersion();
    static qint64 currentBuildCode();

    // The installer address when it is usable (https with a host), the
    // website when it is usable (http or https with a host).
    std::optional<QUrl> installerUrl(const AdminAppVersionInfo& info) const;
    std::optional<QUrl> websiteUrl(const AdminAppVersionInfo& info) const;
    bool hasLaunchTarget(const AdminAppVersionInfo& info) const;

    QCoro::Task<void> openStoreOrInstaller(AdminAppVersionInfo info, std::function<void(double)> onProgress);
    QCoro::Task<void> downloadAndLaunchWindowsInstaller(AdminAppVersionInfo info,
                                                        std::function<void(double)> onProgress);
    static QString safeUpdateFileName(const AdminAppVersionInfo& info, const QUrl& address);
    static QString updatesFolder();
    void launchDownloadedUpdate(const QString& filePath);

    // ---- wiring ----
    // Reads the backend's app-version record for a tenant hint.
    using VersionRecordFetcher = std::function<QCoro::Task<Json>(std::optional<QString>)>;
    void setVersionRecordFetcher(VersionRecordFetcher fetcher) { m_fetcher = std::move(fetcher); }
    // Gives the tenant hint of the sign-in (the session's by default).
    using TenantHintSource = std::function<QCoro::Task<std::optional<QString>>()>;
    void setTenantHintSource(TenantHintSource source) { m_tenantHint = std::move(source); }
    // Tests serve installers from a plain-http loopback server: with this set,
    // http addresses of 127.0.0.1 and localhost count as usable too.
    void setAllowLoopbackHttpForTests(bool allow) { m_allowLoopbackHttp = allow; }

private:
    UpdateService();
    QCoro::Task<void> runCheck();
    QCoro::Task<void> showUpdateDialog(bool forced, AdminAppVersionInfo info);
    bool allowsHttp(const QUrl& url) const;

    bool m_loaded = false;
    bool m_dialogOpen = false;
    SharedTask<void> m_check;
    VersionRecordFetcher m_fetcher;
    TenantHintSource m_tenantHint;
    bool m_allowLoopbackHttp = false;
};
