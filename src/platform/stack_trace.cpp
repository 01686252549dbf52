/*
 * Captures at most 64 frames with glibc's backtrace and numbers the kept lines from zero; other
 * platforms give an empty string.
 */
#include "platform/stack_trace.h"

#include <QStringList>

#if defined(__GLIBC__)
#include <cstdlib>
#include <execinfo.h>
#endif

QString captureStackTrace(int skipFrames)
{
#if defined(__GLIBC__)
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return {};
    QStringList lines;
    // With the default skipFrames of 1, capture frame 1 prints as #0, so this function's own frame
    // is left out.
    for (int i = qMax(0, skipFrames); i < count; ++i)
        lines << QStringLiteral("#%1 %2").arg(i - skipFrames).arg(QString::fromLocal8Bit(symbols[i]));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
#else
    Q_UNUSED(skipFrames);
    return {};
#endif
}
