#pragma once

// Parts of the application that pull in large libraries (the alarm's sound
// output, receipt printing) are modules of their own, shipped beside the
// application library (data/<name>.so) and loaded the first time they are
// needed, so that start-up loads none of their libraries.

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

namespace module_loader {

// The places the module `name` (without its suffix) is looked for, in order,
// absolute paths only: beside this code (the application library), beside
// the executable, then `buildTreePath`, where the build puts it (tests and
// benchmarks run from the build tree).
QStringList candidates(const QString& name, const QString& buildTreePath);

// The function `symbol` of the first of `paths` that loads and exports it;
// null when none does. The module stays loaded for the rest of the process
// (what it made may live until the end).
QFunctionPointer resolveEntry(const QStringList& paths, const char* symbol);

} // namespace module_loader
