#include "platform/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace {

// The folder of the binary this code is part of (the application module
// beside which the modules are shipped), else the executable's folder.
QString codeFolder()
{
#if defined(Q_OS_UNIX)
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&codeFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}

} // namespace

namespace module_loader {

QStringList candidates(const QString& name, const QString& buildTreePath)
{
    QStringList paths{QDir(codeFolder()).filePath(name),
                      QDir(QCoreApplication::applicationDirPath()).filePath(name)};
    if (!buildTreePath.isEmpty())
        paths << buildTreePath;
    paths.removeIf([](const QString& path) { return QFileInfo(path).isRelative(); });
    paths.removeDuplicates();
    return paths;
}

QFunctionPointer resolveEntry(const QStringList& paths, const char* symbol)
{
    for (const QString& path : paths) {
        if (QFileInfo(path).isRelative())
            continue; // never the current folder or the library search path
        auto* library = new QLibrary(path); // never unloaded
        if (QFunctionPointer entry = library->resolve(symbol))
            return entry;
        delete library;
    }
    return nullptr;
}

} // namespace module_loader
