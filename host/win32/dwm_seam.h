// The one call of the host into the desktop window manager, kept apart so
// that the window's tests can record it.
#pragma once

#include <windows.h>

HRESULT SetWindowAttributeThroughDwm(HWND window, DWORD attribute, const void* value, DWORD size);
