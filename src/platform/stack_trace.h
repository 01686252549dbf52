#pragma once

#include <QString>

// The current thread's call stack as text, one frame a line (best effort;
// empty where the platform cannot tell).
QString captureStackTrace(int skipFrames = 1);
