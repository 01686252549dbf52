/*
 * Supplies the host's top-level window. One window class is registered lazily for the process, and
 * each window is created scaled to its monitor's DPI. A static procedure finds the object through
 * the window's user data and forwards messages to the virtual HandleWindowMessage. Derived classes
 * hook in through OnWindowCreated and OnWindowDestroyed. A process-wide count of live objects
 * decides when the class is unregistered, and the title bar follows the user's app theme read from
 * the registry.
 */
#include "win32_window.h"

#include "dwm_seam.h"
#include "embedder.h"
#include "resources/resource.h"

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE.
constexpr DWORD kDarkModeAttribute = 20;

// The value under this key holds the apps' light-theme choice; 0 selects the dark title bar below.
constexpr const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";

// Live Win32Window objects of the process (UI thread only).
int active_window_count = 0;

using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);

// Non-client areas (caption, borders) scale with the DPI where the system
// offers it.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    // The function is looked up at run time, so systems without EnableNonClientDpiScaling simply
    // skip it.
    HMODULE user32 = ::LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    ::FreeLibrary(user32);
}

// Truncates toward zero: at 144 DPI the factor is 1.5, so an origin of 10 becomes 15 and a width
// of 1280 becomes 1920.
int Scale(int source, double scale_factor) { return static_cast<int>(source * scale_factor); }

// Registers the window class once per process.
class WindowClassRegistry {
public:
    // Built on first use and shared by every window.
    static WindowClassRegistry& Instance()
    {
        static WindowClassRegistry registry;
        return registry;
    }

    const wchar_t* ClassName(WNDPROC procedure)
    {
        // Only the procedure passed on the first call is registered; later calls just return the
        // name.
        if (!window_class_registered) {
            WNDCLASSW window_class = {};
            window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
            window_class.lpszClassName = Win32Window::kWindowClassName;
            window_class.style = CS_HREDRAW | CS_VREDRAW;
            window_class.cbClsExtra = 0;
            window_class.cbWndExtra = 0;
            window_class.hInstance = ::GetModuleHandleW(nullptr);
            window_class.hIcon = ::LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            window_class.hbrBackground = nullptr;
            window_class.lpszMenuName = nullptr;
            window_class.lpfnWndProc = procedure;
            ::RegisterClassW(&window_class);
            window_class_registered = true;
        }
        return Win32Window::kWindowClassName;
    }

    void UnregisterWindowClass()
    {
        ::UnregisterClassW(Win32Window::kWindowClassName, nullptr);
        // Clearing the flag lets a later OpenWindow register the class again.
        window_class_registered = false;
    }

private:
    bool window_class_registered = false;
};

} // namespace

const wchar_t* const Win32Window::kWindowClassName = L"OVENLARK_ADMIN_HOST_WINDOW";

// Counts objects, not windows, so an object that never opened one still counts as live.
Win32Window::Win32Window() { ++active_window_count; }

Win32Window::~Win32Window()
{
    --active_window_count;
    // The count drops first, so when the last object goes, Teardown sees zero and unregisters the
    // class.
    Teardown();
}

bool Win32Window::OpenWindow(const std::wstring& title, const WindowOrigin& origin, const WindowSize& size)
{
    // Reopening first destroys any window this object already has.
    Teardown();

    const wchar_t* window_class = WindowClassRegistry::Instance().ClassName(&Win32Window::WindowProcedure);

    const POINT target_point = {static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = ::MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
    // The DPI comes from the monitor nearest the requested origin, before the window exists; 96
    // DPI gives a factor of 1.
    const UINT dpi = EmbedderGetDpiForMonitor(monitor);
    const double scale_factor = dpi / 96.0;

    // this travels as the creation parameter, which WindowProcedure stores; without WS_VISIBLE the
    // window starts hidden.
    HWND window = ::CreateWindowExW(0, window_class, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale_factor),
                                    Scale(origin.y, scale_factor), Scale(size.width, scale_factor),
                                    Scale(size.height, scale_factor), nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), this);
    if (!window)
        return false;

    ApplySystemTheme(window);
    return OnWindowCreated();
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // The object is stored at WM_NCCREATE so that later messages can find it. The message still
    // falls through to DefWindowProcW, whose result lets creation continue.
    if (message == WM_NCCREATE) {
        auto* create_struct = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* that = static_cast<Win32Window*>(create_struct->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(that));
        EnableFullDpiSupportIfAvailable(window);
        that->top_level_window = window;
    } else if (auto* that = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return that->HandleWindowMessage(window, message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so a later Teardown finds no window left to destroy.
        top_level_window = nullptr;
        OnWindowDestroyed();
        if (active_window_count == 0)
            WindowClassRegistry::Instance().UnregisterWindowClass();
        if (exit_on_close)
            ::PostQuitMessage(0);
        return 0;

    // Takes the rectangle Windows suggests for the new DPI; the WM_SIZE that follows refits the
    // content.
    case WM_DPICHANGED: {
        auto* suggested = reinterpret_cast<RECT*>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE: {
        const RECT rect = ClientBounds();
        if (content_window)
            ::MoveWindow(content_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        return 0;
    }

    case WM_ACTIVATE:
        // Activation hands the keyboard focus on to the content window.
        if (content_window)
            ::SetFocus(content_window);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    }

    // The message's own window: after WM_DESTROY has cleared the stored
    // handle, WM_NCDESTROY must still reach its window.
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::Teardown()
{
    OnWindowDestroyed();
    // OnWindowDestroyed runs even without a window, and again through WM_DESTROY when
    // DestroyWindow runs, so overrides must tolerate repeated calls.
    if (top_level_window) {
        ::DestroyWindow(top_level_window);
        top_level_window = nullptr;
    }
    if (active_window_count == 0)
        WindowClassRegistry::Instance().UnregisterWindowClass();
}

RECT Win32Window::ClientBounds()
{
    RECT frame = {};
    ::GetClientRect(top_level_window, &frame);
    return frame;
}

void Win32Window::AttachContent(HWND content)
{
    // Stored so that WM_SIZE and WM_ACTIVATE can resize and focus the content; it is reparented
    // and fitted to the client area at once.
    content_window = content;
    ::SetParent(content, top_level_window);
    const RECT frame = ClientBounds();
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    ::SetFocus(content_window);
}

// ShowWindow reports the earlier visibility, not success, so false means only that the window was
// hidden before.
bool Win32Window::Reveal() { return ::ShowWindow(top_level_window, SW_SHOWNORMAL); }

void Win32Window::SetExitOnClose(bool exit_on_close) { this->exit_on_close = exit_on_close; }

bool Win32Window::OnWindowCreated() { return true; }

void Win32Window::OnWindowDestroyed() {}

void Win32Window::ApplySystemTheme(HWND window)
{
    DWORD light_mode = 0;
    DWORD light_mode_size = sizeof(light_mode);
    // Only a DWORD value is accepted; when the value is missing or of another type, the title bar
    // is left as it is.
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue,
                                          RRF_RT_REG_DWORD, nullptr, &light_mode, &light_mode_size);
    if (status != ERROR_SUCCESS)
        return;
    // 0 turns the dark attribute on, and any other value turns it off.
    const BOOL enable_dark_mode = light_mode == 0;
    SetWindowAttributeThroughDwm(window, kDarkModeAttribute, &enable_dark_mode, sizeof(enable_dark_mode));
}
