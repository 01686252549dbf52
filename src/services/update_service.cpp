/*
 * Runs the console's update check and the download-and-launch step that follows it. checkForUpdate
 * shares one running check through m_check, and runCheck gets the tenant hint and calls
 * loadVersionInfo, which merges the backend record with the optional Windows manifest.
 * updateDemand then decides whether an update is offered or forced, and showUpdateDialog hands an
 * UpdateDialogModel to the installed presenter. The model's download() calls openStoreOrInstaller,
 * which either stores the installer under a sanitized name in the updates folder, checks its
 * publisher and starts it, or opens the website, and then the process exit is scheduled. m_loaded
 * and m_dialogOpen stop further checks once one check has loaded or while a dialog is open.
 */
#include "services/update_service.h"

#include "helpers/build_config.h"
#include "platform/installer_trust.h"
#include "platform/http_client.h"
#include "platform/plain_http.h"
#include "platform/process_control.h"
#include "platform/url_launcher.h"
#include "services/admin_session.h"
#include "helpers/app_logger.h"
#include "helpers/clock.h"
#include "helpers/clock_timer.h"
#include "helpers/version_helper.h"

#include "client/app_version_api_handler.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The instance is held in a function-local unique_ptr so that resetForTests can replace it, and
// instance() creates it on first use.
std::unique_ptr<UpdateService>& serviceSlot()
{
    static std::unique_ptr<UpdateService> service;
    return service;
}

bool isLoopbackHost(const QString& host)
{
    return host == QLatin1String("127.0.0.1") || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host == QLatin1String("::1");
}

// Windows reserves these names for devices, with or without an extension.
bool isReservedDeviceName(const QString& name)
{
    // The whole name must match: "nul", "COM1" and "lpt3.txt" do, "console" does not.
    static const QRegularExpression pattern(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

} // namespace

// ---------------------------------------------------------------------------
// UpdateDialogModel

UpdateDialogModel::UpdateDialogModel(bool forced, AdminAppVersionInfo info)
    : m_forced(forced)
    , m_info(std::move(info))
{
}

// Example: " 1.2.0 " gives "Latest version 1.2.0", and a blank version gives "".
QString UpdateDialogModel::latestVersionText() const
{
    const QString latest = m_info.latestVersion().trimmed();
    return latest.isEmpty() ? QString() : QStringLiteral("Latest version ") + latest;
}

QString UpdateDialogModel::progressText() const
{
    // Zero or negative progress shows the preparing text. Example: 0.424 becomes 42.4, which
    // rounds to "Downloading 42%"; values above 1 clamp to 100.
    if (m_progress <= 0)
        return preparingText;
    const long long percent = std::llround(std::clamp(m_progress * 100.0, 0.0, 100.0));
    return QStringLiteral("Downloading %1%").arg(percent);
}

bool UpdateDialogModel::hasLaunchTarget() const { return UpdateService::instance().hasLaunchTarget(m_info); }

QCoro::Task<void> UpdateDialogModel::download()
{
    // A second tap while a download runs, or a model with no usable address, does nothing.
    if (m_downloading || !hasLaunchTarget())
        co_return;
    // self detects a model destroyed during the co_await; every access after it goes through self.
    QPointer<UpdateDialogModel> self(this);
    m_downloading = true;
    // Clearing the old error and progress lets a retry start again at "Preparing download...".
    m_errorText.reset();
    m_progress = 0.0;
    emit changed();

    std::exception_ptr failure;
    try {
        // Arguments are built before the co_await: g++ 12 may destroy
        // temporaries of a co_await expression twice.
        std::function<void(double)> onProgress = [self](double value) {
            // Progress that arrives after markClosed, or after the model is gone, is dropped.
            if (!self || !self->m_shown)
                return;
            self->m_progress = value;
            emit self->changed();
        };
        QCoro::Task<void> work = UpdateService::instance().openStoreOrInstaller(m_info, std::move(onProgress));
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    // On success m_downloading stays true, so both buttons stay disabled until the process exits.
    if (!failure) {
        // The installer (or the website) has started: the console makes way
        // for it. The dialog stays as it is until then.
        AppLogger::i(QStringLiteral("Update started; the console exits"));
        // The timer's context is qApp rather than the model, so the exit still fires if the dialog
        // closes first.
        ClockTimer::singleShot(Timings::current().exitAfterInstallerMs, qApp,
                               [] { ProcessControl::current().exitProcess(0); });
        co_return;
    }
    // The failure is logged even when the dialog is already closed.
    AppLogger::e(QStringLiteral("Update download failed"), describeException(failure));
    if (!self || !self->m_shown)
        co_return;
    // Clearing the flag enables Download again for a retry, and Later when it is shown.
    self->m_downloading = false;
    self->m_errorText = describeException(failure);
    emit self->changed();
}

// ---------------------------------------------------------------------------
// UpdateService

UpdateService::UpdateService()
{
    // Without a hint the fetcher is passed an empty string.
    m_fetcher = [](std::optional<QString> tenantHint) -> QCoro::Task<Json> {
        return AppVersionApiHandler::instance().fetchAdminVersionInfo(tenantHint.value_or(QString()));
    };
    m_tenantHint = []() { return AdminSession::instance().tenantHintForLogin(); };
}

UpdateService& UpdateService::instance()
{
    auto& slot = serviceSlot();
    if (!slot)
        slot.reset(new UpdateService);
    return *slot;
}

// Replaces the instance, dropping its flags, its running check and any fetcher or hint source that
// tests installed.
void UpdateService::resetForTests() { serviceSlot().reset(new UpdateService); }

QCoro::Task<void> UpdateService::checkForUpdate()
{
    // One check at a time: a caller that comes while one runs (the start-up
    // check and the sign-in gate's) waits for it instead of starting another.
    if (m_check.isValid() && !m_check.isDone()) {
        const SharedTask<void> running = m_check;
        co_await running.get();
        co_return;
    }
    // m_loaded is cleared only by a failed check, so once a check has loaded, later calls return
    // at once.
    if (m_dialogOpen || m_loaded)
        co_return;
    // The check is stored in m_check before it is awaited, so a caller arriving meanwhile joins
    // it.
    const SharedTask<void> check(runCheck());
    m_check = check;
    co_await check.get();
}

QCoro::Task<void> UpdateService::runCheck()
{
    try {
        std::optional<QString> tenantHint;
        if (m_tenantHint) {
            QCoro::Task<std::optional<QString>> hint = m_tenantHint();
            tenantHint = co_await std::move(hint);
        }
        QCoro::Task<AdminAppVersionInfo> loading = loadVersionInfo(tenantHint);
        const AdminAppVersionInfo info = co_await std::move(loading);
        // The check counts as loaded even when no update is due, which ends checking for this run.
        m_loaded = true;
        const std::optional<bool> forced = updateDemand(info);
        if (!forced)
            co_return;
        QCoro::Task<void> showing = showUpdateDialog(*forced, info);
        co_await std::move(showing);
    } catch (...) {
        // A failed check is silent; the next call tries again.
        AppLogger::e(QStringLiteral("Update check failed"), describeException(std::current_exception()));
        // A dialog that throws also lands here, so the next call loads the record again.
        m_loaded = false;
    }
}

QCoro::Task<AdminAppVersionInfo> UpdateService::loadVersionInfo(std::optional<QString> tenantHint)
{
    // A fetcher cleared through setVersionRecordFetcher makes the check fail, and the failure is
    // only logged.
    if (!m_fetcher)
        throw UpdateError(QStringLiteral("No app-version source is available."));
    QCoro::Task<Json> fetching = m_fetcher(tenantHint);
    const Json record = co_await std::move(fetching);
    const AdminAppVersionInfo backend = AdminAppVersionInfo::fromMap(record);
    // An exception from the manifest request, such as invalid JSON, fails the whole check even
    // though the backend record loaded.
    const std::optional<AdminAppVersionInfo> manifest = co_await fetchWindowsManifestInfo();
    if (manifest)
        co_return backend.merge(*manifest);
    co_return backend;
}

QCoro::Task<std::optional<AdminAppVersionInfo>> UpdateService::fetchWindowsManifestInfo()
{
    const QString address = BuildConfig::current().updateManifestUrl.trimmed();
    if (address.isEmpty())
        co_return std::nullopt;
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty())
        co_return std::nullopt;
    if (!PlainHttp::isAllowedUrl(url, false))
        co_return std::nullopt; // not an http(s) address: unusable, like a missing one
    PlainHttpOptions options;
    options.headers = {{"accept", "application/json"}};
    options.responseTimeoutMs = Timings::current().updateManifestTimeoutMs;
    // A body that stops arriving would hold every later check; it fails like
    // a late answer.
    options.stallTimeoutMs = Timings::current().updateManifestTimeoutMs;
    // The manifest is a small JSON answer: the cap of every API answer.
    options.maxBodyBytes = HttpLimits::apiAnswerCapBytes;
    QCoro::Task<PlainHttpResult> request = PlainHttp::get(url, options);
    const PlainHttpResult result = co_await std::move(request);
    // A non-2xx status means no manifest, and the backend record is used alone.
    if (result.statusCode < 200 || result.statusCode > 299)
        co_return std::nullopt;
    const std::optional<Json> parsed = json::parse(result.body);
    if (!parsed)
        throw UpdateError(QStringLiteral("The update manifest is not valid JSON."));
    // Valid JSON that is not an object is ignored instead of failing the check.
    if (!parsed->is_object())
        co_return std::nullopt;
    co_return AdminAppVersionInfo::fromMap(*parsed);
}

QString UpdateService::currentVersion() { return BuildConfig::current().versionName.trimmed(); }

qint64 UpdateService::currentBuildCode()
{
    bool ok = false;
    const qint64 code = BuildConfig::current().buildNumber.trimmed().toLongLong(&ok);
    // A build number that is not numeric counts as 0.
    return ok ? code : 0;
}

// A target with a dot is compared as a version, anything else as a build number. Example: target
// "215" with build 210 is below; "beta" is never below.
bool UpdateService::isBelowTarget(const QString& rawTarget) const
{
    const QString target = rawTarget.trimmed();
    if (target.isEmpty())
        return false;
    if (target.contains(QLatin1Char('.')))
        return VersionHelper::isBelowMinimum(currentVersion(), target);
    bool ok = false;
    const qint64 build = target.toLongLong(&ok);
    return ok && currentBuildCode() < build;
}

// Example: minimum "2.0" while running 1.9 gives true whatever forceUpdate says; being below only
// the latest version gives forceUpdate's value; being below neither, or having no rule, gives
// none.
std::optional<bool> UpdateService::updateDemand(const AdminAppVersionInfo& info) const
{
    if (!info.hasVersionRule())
        return std::nullopt;
    const bool belowMinimum = !info.minimumVersion().isEmpty() && isBelowTarget(info.minimumVersion());
    const bool belowLatest = !info.latestVersion().isEmpty() && isBelowTarget(info.latestVersion());
    if (!belowMinimum && !belowLatest)
        return std::nullopt;
    return belowMinimum ? true : info.forceUpdate();
}

// Plain http is accepted only for loopback hosts, and only when the test flag is set.
bool UpdateService::allowsHttp(const QUrl& url) const { return m_allowLoopbackHttp && isLoopbackHost(url.host()); }

std::optional<QUrl> UpdateService::installerUrl(const AdminAppVersionInfo& info) const
{
    const QString text = info.downloadUrl().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    // The second argument of isAllowedUrl selects https-only: installers need https unless the
    // loopback test allowance applies.
    if (PlainHttp::isAllowedUrl(url, true) || (allowsHttp(url) && PlainHttp::isAllowedUrl(url, false)))
        return url;
    return std::nullopt;
}

std::optional<QUrl> UpdateService::websiteUrl(const AdminAppVersionInfo& info) const
{
    const QString text = info.websiteUrl().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    // Unlike the installer, the website may also be plain http.
    if (!url.isValid() || url.scheme().isEmpty() || !PlainHttp::isAllowedUrl(url, false))
        return std::nullopt;
    return url;
}

bool UpdateService::hasLaunchTarget(const AdminAppVersionInfo& info) const
{
    return installerUrl(info) || websiteUrl(info);
}

QCoro::Task<void> UpdateService::showUpdateDialog(bool forced, AdminAppVersionInfo info)
{
    UpdateDialogPresenter* presenter = UpdateDialogPresenter::current();
    if (!presenter || !presenter->canShow())
        co_return; // no window to show it in: this run offers no update
    // The flag is set before the dialog shows, so a checkForUpdate arriving meanwhile returns at
    // once.
    m_dialogOpen = true;
    auto model = std::make_shared<UpdateDialogModel>(forced, std::move(info));
    try {
        QCoro::Task<void> shown = presenter->show(model);
        co_await std::move(shown);
    } catch (...) {
        // The model is closed and the flag cleared on the failure path too, and the rethrow lets
        // runCheck log the failure and clear m_loaded.
        model->markClosed();
        m_dialogOpen = false;
        throw;
    }
    model->markClosed();
    m_dialogOpen = false;
}

QCoro::Task<void> UpdateService::openStoreOrInstaller(AdminAppVersionInfo info, std::function<void(double)> onProgress)
{
    QCoro::Task<void> work = downloadAndLaunchWindowsInstaller(std::move(info), std::move(onProgress));
    co_await std::move(work);
}

QString UpdateService::updatesFolder() { return QDir(QDir::tempPath()).filePath(updatesFolderName); }

QCoro::Task<void> UpdateService::downloadAndLaunchWindowsInstaller(AdminAppVersionInfo info,
                                                                   std::function<void(double)> onProgress)
{
    // Installer addresses must be https; anything else counts as missing.
    if (const std::optional<QUrl> address = installerUrl(info)) {
        const QString folder = updatesFolder();
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder))
            throw UpdateError(QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(folder)));
        const QString name = safeUpdateFileName(info, *address);
        const QString target = QDir::cleanPath(QDir(folder).absoluteFilePath(name));
        const QString inside = QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
        // A name that cleans to the folder itself or to a path outside it fails here, as ".."
        // would.
        if (!target.startsWith(inside) || target.size() <= inside.size())
            throw UpdateError(invalidUrlText);

        PlainHttpOptions options;
        options.responseTimeoutMs = Timings::current().installerResponseTimeoutMs;
        options.stallTimeoutMs = Timings::current().installerStallTimeoutMs;
        // httpsOnly is lifted only for loopback addresses under the test allowance.
        options.httpsOnly = !allowsHttp(*address);
        PlainHttpResult result;
        try {
            std::function<void(qint64, qint64)> onChunk = [onProgress](qint64 received, qint64 total) {
                // A total below 1 (unknown length) sends no progress, so the dialog keeps showing
                // the preparing text. Example: 512 of 2048 bytes gives 0.25.
                if (total >= 1 && onProgress)
                    onProgress(std::clamp(double(received) / double(total), 0.0, 1.0));
            };
            QCoro::Task<PlainHttpResult> transfer = PlainHttp::download(*address, target, options, std::move(onChunk));
            result = co_await std::move(transfer);
        } catch (const PlainHttpError& e) {
            // Transport errors become UpdateError so that their text reaches the dialog; other
            // exceptions pass through unchanged.
            throw UpdateError(QString::fromStdString(e.what()));
        }
        // Example: a 404 fails with "Download failed with HTTP 404."
        if (result.statusCode < 200 || result.statusCode > 299)
            throw UpdateError(QStringLiteral("Download failed with HTTP %1.").arg(result.statusCode));
        // Progress reaches 1 before the publisher check, which can still fail.
        if (onProgress)
            onProgress(1.0);
        launchDownloadedUpdate(target);
        co_return;
    }

    // The website is used only when there is no usable installer address; a failed installer
    // download never falls back to it.
    const std::optional<QUrl> website = websiteUrl(info);
    if (!website)
        throw UpdateError(missingUrlText);
    // The console ends only once the website is in the system's hands: on a
    // machine with no handler for links it would otherwise end at every
    // start, and the person would never learn where the update is.
    bool opened = false;
    try {
        opened = UrlLauncher::current().openUrl(*website);
    } catch (...) {
        AppLogger::e(QStringLiteral("Opening the update website failed"), describeException(std::current_exception()));
    }
    if (!opened)
        throw UpdateError(websiteNotOpenedText.arg(website->toString()));
}

// The name comes from info.fileName, or else from the last path segment of the address, decoded.
// Example: ".../Setup%20v2.exe" gives "Setup v2.exe" and then "Setup_v2.exe"; reserved characters
// and control characters become "_".
QString UpdateService::safeUpdateFileName(const AdminAppVersionInfo& info, const QUrl& address)
{
    QString name = info.fileName().trimmed();
    if (name.isEmpty())
        name = QUrl::fromPercentEncoding(address.path(QUrl::FullyEncoded).section(QLatin1Char('/'), -1).toUtf8());
    static const QRegularExpression unsafe(QStringLiteral("[<>:\"/\\\\|?*\\x00-\\x1f]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    name.replace(unsafe, QStringLiteral("_"));
    name.replace(blanks, QStringLiteral("_"));
    name = name.trimmed();
    // Names Windows would not keep as given, or that leave the folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.endsWith(QLatin1Char('.'))
        || name.endsWith(QLatin1Char(' ')) || isReservedDeviceName(name))
        return fallbackFileName;
    return name;
}

void UpdateService::launchDownloadedUpdate(const QString& filePath)
{
    // The file is checked against the configured publisher before it runs; a failed verdict with
    // no text reports InstallerTrustCheck::unavailableText.
    const TrustVerdict verdict = InstallerTrustCheck::current().verify(filePath, BuildConfig::current().updatePublisher);
    if (!verdict.trusted)
        throw UpdateError(verdict.error.isEmpty() ? InstallerTrustCheck::unavailableText : verdict.error);
    const QString native = QDir::toNativeSeparators(filePath);
    const QString lower = filePath.toLower();
    bool started = false;
    // The extension is matched without regard to case: .msi goes to msiexec /i, .exe runs
    // directly, and anything else is handed to explorer.
    if (lower.endsWith(QLatin1String(".msi")))
        started = ProcessControl::current().startDetached(
            ProcessControl::systemProgramPath(QStringLiteral("System32/msiexec.exe")), {QStringLiteral("/i"), native});
    else if (lower.endsWith(QLatin1String(".exe")))
        started = ProcessControl::current().startDetached(native, {});
    else
        started = ProcessControl::current().startDetached(
            ProcessControl::systemProgramPath(QStringLiteral("explorer.exe")), {native});
    // A failed start becomes an UpdateError, which the dialog shows as its error text.
    if (!started)
        throw UpdateError(QStringLiteral("The installer could not be started."));
}
