// The stand-in engine_embedder.dll: an engine that "runs" the application
// library by calling its entry with the arguments, hands out named plugin
// registrars, owns a child view window and "renders" a frame whenever asked
// to redraw, then runs the next-frame callback once.
//
// Steered by the environment (tests only):
//   STANDIN_TRACE         file that receives one line per event
//   STANDIN_DPI           the DPI EmbedderGetDpiForMonitor reports (96 unless set)
//   STANDIN_FAIL          "engine": no engine; "view": no view controller
//   STANDIN_CLAIM         comma-separated messages reported as handled (result 0)
//   STANDIN_AUTOCLOSE_MS  closes the top-level window that long after the first frame
//   STANDIN_SEND          a message sent to the top-level window after the first frame
#include "standin.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

// A registrar is only its name; the engine keeps one per name and owns it.
struct EmbedderPluginRegistrarState {
    std::string name;
};

// The engine's own copies of the creation properties, with paths resolved, plus the one-shot
// next-frame callback and the loaded application library, which is freed at shutdown.
struct EmbedderEngineState {
    std::wstring assets_path;
    std::wstring icu_data_path;
    std::wstring library_path;
    std::string entrypoint;
    std::vector<std::string> arguments;
    std::map<std::string, std::unique_ptr<EmbedderPluginRegistrarState>> registrars;
    EmbedderNextFrameCallback next_frame = nullptr;
    void* next_frame_data = nullptr;
    HMODULE library = nullptr;
};

// The address of this member is what EmbedderViewControllerGetView returns as the view.
struct EmbedderViewState {
    HWND window = nullptr;
};

// Owns its engine, destroyed with the controller, and counts rendered frames; only the first frame
// triggers the window report, STANDIN_SEND and the auto-close timer.
struct EmbedderViewControllerState {
    EmbedderEngineState* engine = nullptr;
    EmbedderViewState view;
    int frames = 0;
};

namespace {

// Posted to the view by EmbedderViewControllerForceRedraw; the view procedure renders one frame on
// each arrival.
constexpr UINT kRenderMessage = WM_APP + 1;
constexpr UINT_PTR kAutoCloseTimer = 1;
constexpr const wchar_t kViewClass[] = L"STANDIN_ENGINE_VIEW";
constexpr const wchar_t kParkingClass[] = L"STANDIN_ENGINE_PARKING";

struct MessageName {
    const char* name;
    UINT message;
};
// The names accepted in STANDIN_CLAIM and STANDIN_SEND and printed in trace lines.
constexpr MessageName kMessageNames[] = {
    {"WM_SIZE", WM_SIZE},
    {"WM_FONTCHANGE", WM_FONTCHANGE},
    {"WM_ACTIVATE", WM_ACTIVATE},
    {"WM_DPICHANGED", WM_DPICHANGED},
    {"WM_DWMCOLORIZATIONCOLORCHANGED", WM_DWMCOLORIZATIONCOLORCHANGED},
    {"WM_SHOWWINDOW", WM_SHOWWINDOW},
    {"WM_CLOSE", WM_CLOSE},
};

// Messages missing from the table are printed as their decimal number.
std::string NameOf(UINT message)
{
    for (const MessageName& entry : kMessageNames) {
        if (entry.message == message)
            return entry.name;
    }
    return std::to_string(message);
}

// Names missing from the table go to strtoul with base 0, so "0x10" and "16" both give 16;
// unparseable text gives 0.
UINT MessageFromName(const std::string& name)
{
    for (const MessageName& entry : kMessageNames) {
        if (name == entry.name)
            return entry.message;
    }
    return static_cast<UINT>(std::strtoul(name.c_str(), nullptr, 0));
}

// Splits STANDIN_CLAIM at commas and skips empty items, so "WM_CLOSE,,WM_SIZE" claims two
// messages.
std::vector<UINT> ClaimedMessages()
{
    std::vector<UINT> claimed;
    std::stringstream list(standin::Environment("STANDIN_CLAIM"));
    std::string item;
    while (std::getline(list, item, ',')) {
        if (!item.empty())
            claimed.push_back(MessageFromName(item));
    }
    return claimed;
}

std::string Narrow(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    // With length -1 the measured size includes the terminator, so the string is one byte shorter
    // and the second call's terminator lands on the string's own trailing null.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
    if (bytes > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), bytes, nullptr, nullptr);
    return text;
}

// Relative paths are taken against the executable's folder, never the
// current directory.
std::wstring Resolve(const wchar_t* path)
{
    // A null path becomes empty; a drive letter or leading slash or backslash counts as absolute,
    // and the folder keeps its trailing separator.
    std::wstring text = path ? path : L"";
    const bool absolute = (text.size() >= 2 && text[1] == L':') || (!text.empty() && (text[0] == L'\\' || text[0] == L'/'));
    if (absolute || text.empty())
        return text;
    wchar_t exe[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder(exe, length);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + text;
}

// Width and height as text such as "800x600", of the client area or of the whole window.
std::string Size(HWND window, bool client)
{
    RECT rect = {};
    if (client)
        ::GetClientRect(window, &rect);
    else
        ::GetWindowRect(window, &rect);
    return std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

// GA_ROOT follows parents to the top-level window, which is the parking window while no host has
// adopted the view.
HWND TopLevelOf(HWND view) { return ::GetAncestor(view, GA_ROOT); }

// Renders one frame; after the first, the test's message and the auto-close.
void RenderFrame(EmbedderViewControllerState* controller)
{
    HWND view = controller->view.window;
    HWND top = TopLevelOf(view);
    ++controller->frames;
    standin::Trace("frame " + std::to_string(controller->frames) + " visible=" + (::IsWindowVisible(top) ? "1" : "0"));
    EmbedderEngineState* engine = controller->engine;
    // The callback is cleared before it runs, so one it arms during the call is kept for the next
    // frame.
    if (engine && engine->next_frame) {
        EmbedderNextFrameCallback callback = engine->next_frame;
        void* data = engine->next_frame_data;
        engine->next_frame = nullptr;
        engine->next_frame_data = nullptr;
        callback(data);
        standin::Trace(std::string("after-frame visible=") + (::IsWindowVisible(top) ? "1" : "0"));
    }
    // Everything below runs on the first frame only.
    if (controller->frames != 1)
        return;

    // Traces the top-level window's position and outer size, its client size, the view's size and
    // whether the view holds focus.
    RECT outer = {};
    ::GetWindowRect(top, &outer);
    standin::Trace("window " + std::to_string(outer.left) + "," + std::to_string(outer.top) + ","
                   + std::to_string(outer.right - outer.left) + "," + std::to_string(outer.bottom - outer.top)
                   + " client=" + Size(top, true) + " view=" + Size(view, true)
                   + " focus=" + (::GetFocus() == view ? "view" : "other"));

    const std::string send = standin::Environment("STANDIN_SEND");
    if (!send.empty()) {
        const UINT message = MessageFromName(send);
        if (message == WM_SIZE) {
            // A stale view, then the size message: the view follows the client
            // area unless the message is claimed.
            ::SetWindowPos(view, nullptr, 0, 0, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
            // The size message carries the real client width and height, as a genuine resize
            // would.
            RECT client = {};
            ::GetClientRect(top, &client);
            ::SendMessageW(top, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        } else {
            ::SendMessageW(top, message, 0, 0);
        }
        // Records sizes after the message, showing whether the view followed the client area.
        standin::Trace("sent " + send + " view=" + Size(view, true) + " client=" + Size(top, true));
    }

    // The timer belongs to the view, so its WM_TIMER reaches ViewProcedure; the value is
    // milliseconds, and text that is not a number gives 0.
    const std::string autoclose = standin::Environment("STANDIN_AUTOCLOSE_MS");
    if (!autoclose.empty())
        ::SetTimer(view, kAutoCloseTimer, static_cast<UINT>(std::strtoul(autoclose.c_str(), nullptr, 10)), nullptr);
}

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // GWLP_USERDATA holds the controller from WM_NCCREATE on and is zeroed before destruction, so
    // earlier or later messages see null and render nothing.
    auto* controller = reinterpret_cast<EmbedderViewControllerState*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // Breaks rather than returns so DefWindowProcW still handles WM_NCCREATE and creation
        // continues.
        break;
    }
    case kRenderMessage:
        if (controller)
            RenderFrame(controller);
        return 0;
    case WM_TIMER:
        // The timer fires once: it is killed on its first tick and the close is posted to the
        // top-level window, whose own procedure handles it.
        if (wparam == kAutoCloseTimer) {
            ::KillTimer(window, kAutoCloseTimer);
            standin::Trace("autoclose");
            ::PostMessageW(TopLevelOf(window), WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    // Validates the area so WM_PAINT stops repeating; nothing is drawn.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        ::BeginPaint(window, &paint);
        ::EndPaint(window, &paint);
        return 0;
    }
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void RegisterClasses()
{
    // Registration happens on the first call only.
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW view_class = {};
    view_class.lpfnWndProc = ViewProcedure;
    view_class.hInstance = ::GetModuleHandleW(nullptr);
    view_class.lpszClassName = kViewClass;
    view_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    ::RegisterClassW(&view_class);
    WNDCLASSW parking_class = {};
    // The parking window only holds views, so the default procedure suffices.
    parking_class.lpfnWndProc = ::DefWindowProcW;
    parking_class.hInstance = ::GetModuleHandleW(nullptr);
    parking_class.lpszClassName = kParkingClass;
    ::RegisterClassW(&parking_class);
    registered = true;
}

// The hidden window that holds a view until the host adopts it.
HWND ParkingWindow()
{
    // Created on first use and shared by every view created later.
    static HWND parking = nullptr;
    if (!parking) {
        parking = ::CreateWindowExW(0, kParkingClass, L"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    }
    return parking;
}

// Loads the application library and runs its entry with the arguments.
bool RunApplication(EmbedderEngineState* engine)
{
    // With an absolute path, resolved at engine creation, LOAD_WITH_ALTERED_SEARCH_PATH searches
    // the library's own folder for its dependencies.
    engine->library = ::LoadLibraryExW(engine->library_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!engine->library) {
        std::fprintf(stderr, "engine: cannot load the application library %s\n", Narrow(engine->library_path).c_str());
        return false;
    }
    // An empty entry point falls back to the default entry name.
    const std::string entry_name = engine->entrypoint.empty() ? "ovenlark_app_main" : engine->entrypoint;
    using Entry = int (*)(int, const char* const*);
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(::GetProcAddress(engine->library, entry_name.c_str())));
    if (!entry) {
        std::fprintf(stderr, "engine: no entry %s\n", entry_name.c_str());
        return false;
    }
    std::vector<const char*> argv;
    for (const std::string& argument : engine->arguments)
        argv.push_back(argument.c_str());
    // argv ends with a null pointer after the argc entries, as a C main's argv does.
    argv.push_back(nullptr);
    // The entry runs to completion here; its return value is not used, so success means only that
    // the library and entry were found.
    entry(static_cast<int>(engine->arguments.size()), argv.data());
    return true;
}

void DestroyEngine(EmbedderEngineState* engine)
{
    // Frees the application library before deleting the state; "engine-shutdown" marks each
    // destruction in the trace.
    if (!engine)
        return;
    if (engine->library)
        ::FreeLibrary(engine->library);
    standin::Trace("engine-shutdown");
    delete engine;
}

} // namespace

extern "C" {

// An extra export beside the embedding interface that gives the name a registrar was created with,
// or null for no registrar.
__declspec(dllexport) const char* StandinRegistrarName(EmbedderPluginRegistrarRef registrar)
{
    return registrar ? registrar->name.c_str() : nullptr;
}

EmbedderEngineRef EmbedderEngineCreate(const EmbedderEngineProperties* properties)
{
    // STANDIN_FAIL=engine makes creation fail before anything is allocated.
    if (standin::Environment("STANDIN_FAIL") == "engine") {
        standin::Trace("engine-create failed");
        return nullptr;
    }
    auto* engine = new EmbedderEngineState;
    engine->assets_path = Resolve(properties->assets_path);
    engine->icu_data_path = Resolve(properties->icu_data_path);
    engine->library_path = Resolve(properties->aot_library_path);
    // Copies every string, so the caller's buffers need to live only for this call.
    engine->entrypoint = properties->entrypoint ? properties->entrypoint : "";
    for (int i = 0; i < properties->entrypoint_argc; ++i)
        engine->arguments.emplace_back(properties->entrypoint_argv[i]);
    standin::Trace("engine-create app=" + Narrow(engine->library_path) + " icu=" + Narrow(engine->icu_data_path)
                   + " assets=" + Narrow(engine->assets_path) + " settings=" + std::to_string(properties->gpu_preference)
                   + "," + std::to_string(properties->ui_thread_policy));
    return engine;
}

bool EmbedderEngineDestroy(EmbedderEngineRef engine)
{
    DestroyEngine(engine);
    return true;
}

EmbedderPluginRegistrarRef EmbedderEngineGetPluginRegistrar(EmbedderEngineRef engine, const char* plugin_name)
{
    const std::string name = plugin_name ? plugin_name : "";
    standin::Trace("registrar " + name);
    // operator[] creates an empty slot on a name's first request; later requests for the same name
    // return the same pointer, valid until the engine is deleted.
    auto& slot = engine->registrars[name];
    if (!slot)
        slot = std::make_unique<EmbedderPluginRegistrarState>(EmbedderPluginRegistrarState{name});
    return slot.get();
}

void EmbedderEngineSetNextFrameCallback(EmbedderEngineRef engine, EmbedderNextFrameCallback callback, void* user_data)
{
    standin::Trace("next-frame-armed");
    // Only one callback is kept; arming again before a frame replaces the earlier one.
    engine->next_frame = callback;
    engine->next_frame_data = user_data;
}

void EmbedderEngineReloadSystemFonts(EmbedderEngineRef engine)
{
    (void)engine;
    standin::Trace("reload-fonts");
}

EmbedderViewControllerRef EmbedderViewControllerCreate(int width, int height, EmbedderEngineRef engine)
{
    // A null engine gives a null controller with nothing to destroy.
    if (!engine)
        return nullptr;
    // With STANDIN_FAIL=view or a failed application start the engine is destroyed here, because
    // controller creation takes ownership even when it fails.
    if (standin::Environment("STANDIN_FAIL") == "view") {
        standin::Trace("view-create failed");
        DestroyEngine(engine);
        return nullptr;
    }
    // The application's entry runs synchronously inside controller creation, before the view
    // window exists.
    if (!RunApplication(engine)) {
        DestroyEngine(engine);
        return nullptr;
    }
    RegisterClasses();
    auto* controller = new EmbedderViewControllerState;
    controller->engine = engine;
    // A visible child of the parking window, with the controller as creation parameter for
    // WM_NCCREATE; no frame renders until a redraw is forced.
    controller->view.window = ::CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                                ParkingWindow(), nullptr, ::GetModuleHandleW(nullptr), controller);
    standin::Trace("view-create " + std::to_string(width) + "x" + std::to_string(height));
    return controller;
}

void EmbedderViewControllerDestroy(EmbedderViewControllerRef controller)
{
    if (!controller)
        return;
    MSG message;
    // Peeks without removing, so the trace records whether WM_QUIT was already queued while the
    // message still reaches the loop.
    const bool quit_pending = ::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
    standin::Trace(std::string("controller-destroy quit-pending=") + (quit_pending ? "1" : "0"));
    // Clearing the user data first makes any message arriving during destruction find no
    // controller.
    if (controller->view.window && ::IsWindow(controller->view.window)) {
        ::SetWindowLongPtrW(controller->view.window, GWLP_USERDATA, 0);
        ::DestroyWindow(controller->view.window);
    }
    DestroyEngine(controller->engine);
    delete controller;
}

EmbedderEngineRef EmbedderViewControllerGetEngine(EmbedderViewControllerRef controller)
{
    return controller ? controller->engine : nullptr;
}

EmbedderViewRef EmbedderViewControllerGetView(EmbedderViewControllerRef controller)
{
    // A failed window creation gives a null view.
    return controller && controller->view.window ? &controller->view : nullptr;
}

void EmbedderViewControllerForceRedraw(EmbedderViewControllerRef controller)
{
    // Posted rather than sent, so the frame renders from the message loop after this call returns.
    standin::Trace("force-redraw");
    ::PostMessageW(controller->view.window, kRenderMessage, 0, 0);
}

bool EmbedderViewControllerHandleTopLevelWindowProc(EmbedderViewControllerRef controller, HWND window, UINT message,
                                                    WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    (void)controller;
    (void)window;
    (void)lparam;
    // Both are read on the first call only; later changes to the environment have no effect.
    static const std::vector<UINT> claimed = ClaimedMessages();
    static const std::string sent = standin::Environment("STANDIN_SEND");
    // A nonzero wparam means the window is being shown; the message named in STANDIN_SEND is
    // traced as a handoff.
    if (message == WM_SHOWWINDOW && wparam)
        standin::Trace("show");
    else if (!sent.empty() && message == MessageFromName(sent))
        standin::Trace("handoff " + NameOf(message));
    // Claimed messages report handled with result 0; any other returns false, leaving it to the
    // caller's own handling.
    for (UINT claim : claimed) {
        if (claim == message) {
            standin::Trace("claimed " + NameOf(message));
            *result = 0;
            return true;
        }
    }
    return false;
}

HWND EmbedderViewGetWindowHandle(EmbedderViewRef view) { return view ? view->window : nullptr; }

UINT EmbedderGetDpiForMonitor(HMONITOR monitor)
{
    (void)monitor;
    const std::string dpi = standin::Environment("STANDIN_DPI");
    // Unset gives 96, and text that is not a number gives 0.
    return dpi.empty() ? 96 : static_cast<UINT>(std::strtoul(dpi.c_str(), nullptr, 10));
}

// Only records the call in the trace.
void EmbedderResyncOutputStreams(void) { standin::Trace("resync-output"); }

} // extern "C"
