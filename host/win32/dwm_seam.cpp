/*
 * Passes the window-attribute call to the desktop window manager unchanged.
 */
#include "dwm_seam.h"

#include <dwmapi.h>

HRESULT SetWindowAttributeThroughDwm(HWND window, DWORD attribute, const void* value, DWORD size)
{
    return ::DwmSetWindowAttribute(window, attribute, value, size);
}
