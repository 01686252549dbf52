#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh HOME with its own XDG folders for one test: preferences, the secret
// key, logs and lock files all land inside it. LOCALAPPDATA and APPDATA are
// unset. Everything is restored and deleted at the end.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

    // Sets or unsets a variable for the rest of this home's life.
    void setEnv(const char* name, const QByteArray& value);
    void unsetEnv(const char* name);

private:
    QTemporaryDir m_dir;
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
    void remember(const char* name);
};

// Clears the process-wide caches that depend on the home folder.
void resetProcessCaches();

} // namespace testsupport
