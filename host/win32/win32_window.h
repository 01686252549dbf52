// The base of the host's top-level window: class registration, creation
// scaled to the monitor's DPI, message routing to a virtual handler, one
// hosted content window, and the dark title bar when apps use the dark theme.
#pragma once

#include <windows.h>

#include <string>

struct WindowOrigin {
    WindowOrigin(int x, int y) : x(x), y(y) {}
    int x;
    int y;
};

struct WindowSize {
    WindowSize(int width, int height) : width(width), height(height) {}
    int width;
    int height;
};

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();

    // Creates the window, hidden, at the origin and outer size given in
    // logical pixels scaled to the DPI of the monitor nearest the origin.
    // True when the window exists and OnWindowCreated succeeded.
    bool OpenWindow(const std::wstring& title, const WindowOrigin& origin, const WindowSize& size);

    // Shows the window; whether it was visible before.
    bool Reveal();

    // Destroys the window, if any, and unregisters the class when no
    // Win32Window is left.
    void Teardown();

    // The hosted child window: it fills the client area and takes the focus.
    void AttachContent(HWND content);

    // When set, the window's destruction posts the quit message.
    void SetExitOnClose(bool exit_on_close);

    RECT ClientBounds();

    HWND window_handle() const { return top_level_window; }

    // The name under which the window class is registered.
    static const wchar_t* const kWindowClassName;

protected:
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static void ApplySystemTheme(HWND window);

    bool exit_on_close = false;
    HWND top_level_window = nullptr;
    HWND content_window = nullptr;
};
