/*
 * Gives one test a home of its own: the constructor makes the XDG folders inside a temporary
 * directory, points HOME and the XDG variables at them, unsets the Windows profile variables and
 * clears the caches tied to the home. Every change goes through setEnv or unsetEnv, which record
 * the variable's earlier value first. The destructor can then put each variable back, or unset it
 * where it was unset, and clear the caches again.
 */
#include "support/temp_home.h"

#include "platform/data_protector.h"
#include "platform/preference_store.h"
#include "services/backend_outage_log.h"

#include <QDir>

namespace testsupport {

void resetProcessCaches()
{
    PreferenceStore::instance().invalidate();
    PreferenceStore::setWritesFailForTests(false);
    DataProtector::instance().resetKey();
    // An outage an earlier test left running would swallow this test's first line.
    BackendOutageLog::instance().reset();
}

TempHome::TempHome()
{
    const QString root = m_dir.path();
    QDir(root).mkpath(QStringLiteral(".local/share"));
    QDir(root).mkpath(QStringLiteral(".cache"));
    QDir(root).mkpath(QStringLiteral(".config"));
    QDir(root).mkpath(QStringLiteral("tmp"));
    setEnv("HOME", root.toUtf8());
    setEnv("XDG_DATA_HOME", QDir(root).filePath(QStringLiteral(".local/share")).toUtf8());
    setEnv("XDG_CACHE_HOME", QDir(root).filePath(QStringLiteral(".cache")).toUtf8());
    setEnv("XDG_CONFIG_HOME", QDir(root).filePath(QStringLiteral(".config")).toUtf8());
    unsetEnv("LOCALAPPDATA");
    unsetEnv("APPDATA");
    unsetEnv("USERPROFILE");
    resetProcessCaches();
}

TempHome::~TempHome()
{
    for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
    resetProcessCaches();
}

void TempHome::remember(const char* name)
{
    // Only the first call for a name records a value, so a variable changed twice is restored to
    // what it held before this home, not to the home's own first setting.
    if (m_saved.contains(name))
        return;
    if (qEnvironmentVariableIsSet(name))
        m_saved.insert(name, qgetenv(name));
    else
        m_saved.insert(name, std::nullopt);
}

void TempHome::setEnv(const char* name, const QByteArray& value)
{
    remember(name);
    qputenv(name, value);
}

void TempHome::unsetEnv(const char* name)
{
    remember(name);
    qunsetenv(name);
}

} // namespace testsupport
