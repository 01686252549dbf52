// Unit tests of the host's start-up helpers and window base, run under Wine:
//   host_unit_tests utf8 | arguments | window | theme
// Each prints one line per failed check and ends with 0 when all passed.
#include "dwm_seam.h"
#include "embedder.h"
#include "utils.h"
#include "win32_window.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Counts failed checks across a group; wmain turns it into the exit code and the final line.
int failures = 0;

void Check(bool condition, const char* what, int line)
{
    if (!condition) {
        ++failures;
        std::printf("FAIL line %d: %s\n", line, what);
    }
}
// Stringizing the condition makes the failure line show its source text.
#define CHECK(condition) Check((condition), #condition, __LINE__)

// Each byte becomes two lowercase hex digits, e.g. "Z" gives "5a"; hex text never holds a bracket,
// so the child's bracketed output parses without ambiguity.
std::string Hex(const std::string& bytes)
{
    std::string text;
    char buffer[4];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof(buffer), "%02x", c);
        text += buffer;
    }
    return text;
}

// --- The test DPI source and the recording DWM seam ---
UINT test_dpi = 96;

// One recorded call to the seam; value is read as a BOOL, as the theme code passes.
struct DwmCall {
    HWND window;
    DWORD attribute;
    BOOL value;
    DWORD size;
};
std::vector<DwmCall> dwm_calls;

} // namespace

// Defined here for the host code linked into the tests: every monitor reports test_dpi, and stream
// resync does nothing.
extern "C" UINT EmbedderGetDpiForMonitor(HMONITOR) { return test_dpi; }
extern "C" void EmbedderResyncOutputStreams(void) {}

// Records each call instead of reaching DWM and always reports success; TestTheme reads dwm_calls
// afterwards.
HRESULT SetWindowAttributeThroughDwm(HWND window, DWORD attribute, const void* value, DWORD size)
{
    dwm_calls.push_back({window, attribute, *static_cast<const BOOL*>(value), size});
    return S_OK;
}

namespace {

// --- WideToUtf8 ---
void TestUtf8()
{
    CHECK(WideToUtf8(nullptr).empty());
    CHECK(WideToUtf8(L"").empty());
    CHECK(WideToUtf8(L"ovenlark admin") == "ovenlark admin");
    CHECK(WideToUtf8(L"Z\u00fcrich") == "Z\xc3\xbcrich");
    // A surrogate pair is one code point, so it must become a single four-byte sequence rather
    // than two three-byte ones.
    const wchar_t grinning[] = {0xD83D, 0xDE00, 0};
    CHECK(WideToUtf8(grinning) == "\xf0\x9f\x98\x80");
    CHECK(WideToUtf8(grinning).size() == 4);
    // An unpaired high surrogate mid-string, or a lone low one, must make the whole result empty
    // rather than a partial string.
    const wchar_t unpaired[] = {L'a', 0xD800, L'b', 0};
    CHECK(WideToUtf8(unpaired).empty());
    const wchar_t trailing_low[] = {0xDC00, 0};
    CHECK(WideToUtf8(trailing_low).empty());
}

// --- CollectEntrypointArguments, from a given command line: the test runs
// itself as a child with that command line and reads what it collected. ---
constexpr wchar_t kChildVariable[] = L"HOST_UNIT_TESTS_CHILD";

// Child side: prints each collected argument as hex in brackets, one per line, and flushes so the
// parent's pipe receives everything before exit.
int RunArgumentsChild()
{
    for (const std::string& argument : CollectEntrypointArguments())
        std::printf("[%s]\n", Hex(argument).c_str());
    std::fflush(stdout);
    return 0;
}

// Starts this same executable with command_line as its raw command line and returns the hex
// arguments it printed; the child variable is set only around CreateProcessW, so the child
// inherits it while this process is left as before.
std::vector<std::string> CollectFrom(const std::wstring& command_line)
{
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ::CreatePipe(&read_end, &write_end, &security, 0);
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command-line buffer, so it gets a writable, terminated
    // copy.
    std::vector<wchar_t> line(command_line.begin(), command_line.end());
    line.push_back(0);
    ::SetEnvironmentVariableW(kChildVariable, L"1");
    const BOOL started = ::CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                         &process);
    ::SetEnvironmentVariableW(kChildVariable, nullptr);
    ::CloseHandle(write_end);
    std::string output;
    if (started) {
        char buffer[512];
        DWORD read = 0;
        while (::ReadFile(read_end, buffer, sizeof(buffer), &read, nullptr) && read > 0)
            output.append(buffer, read);
        ::WaitForSingleObject(process.hProcess, 30000);
        ::CloseHandle(process.hProcess);
        ::CloseHandle(process.hThread);
    }
    ::CloseHandle(read_end);
    std::vector<std::string> arguments;
    size_t start = 0;
    // Takes the text between each '[' and the next ']', ignoring anything outside; "[61]\n[]\n"
    // gives "61" and "".
    while ((start = output.find('[', start)) != std::string::npos) {
        const size_t end = output.find(']', start);
        arguments.push_back(output.substr(start + 1, end - start - 1));
        start = end;
    }
    return arguments;
}

std::vector<std::string> Hexes(std::initializer_list<std::string> texts)
{
    std::vector<std::string> result;
    for (const std::string& text : texts)
        result.push_back(Hex(text));
    return result;
}

void TestArguments()
{
    struct Case {
        const char* name;
        std::wstring command_line;
        std::vector<std::string> expected;
    };
    // A lone high surrogate as the second argument; the case expects an empty string in its place,
    // between "a" and "c".
    const wchar_t lone[] = {L'p', L' ', L'a', L' ', 0xD800, L' ', L'c', 0};
    // The first token is the program and never appears among the expected arguments.
    const std::vector<Case> cases = {
        {"no arguments", L"prog", {}},
        {"program path only, quoted with a space", L"\"C:\\Program Files\\x.exe\"", {}},
        {"second argument quoted with a space", L"prog first \"second part\"", Hexes({"first", "second part"})},
        {"UTF-8", L"prog a \"b c\" Z\u00fcrich \u6771\u4eac", Hexes({"a", "b c", "Z\xc3\xbcrich", "\xe6\x9d\xb1\xe4\xba\xac"})},
        {"unpaired surrogate keeps its place", lone, Hexes({"a", "", "c"})},
        {"empty quoted argument", L"prog \"\" x", Hexes({"", "x"})},
        {"runs of blanks and tabs", L"prog   a\t\t b ", Hexes({"a", "b"})},
        {"backslashes not before a quote are literal", L"prog C:\\dir\\file.txt a\\\\b", Hexes({"C:\\dir\\file.txt", "a\\\\b"})},
        {"escaped quote", L"prog \"a\\\"b\" c\\\"d", Hexes({"a\"b", "c\"d"})},
        {"even backslashes before a closing quote", L"prog \"a b\\\\\" c", Hexes({"a b\\", "c"})},
        {"odd backslashes before a quote", L"prog a\\\\\\\"b", Hexes({"a\\\"b"})},
        {"quote in the middle joins", L"prog ab\"c d\"e", Hexes({"abc de"})},
    };
    for (const Case& test : cases) {
        const std::vector<std::string> got = CollectFrom(test.command_line);
        if (got != test.expected) {
            ++failures;
            std::printf("FAIL arguments, %s: got", test.name);
            for (const std::string& argument : got)
                std::printf(" [%s]", argument.c_str());
            std::printf(", expected");
            for (const std::string& argument : test.expected)
                std::printf(" [%s]", argument.c_str());
            std::printf("\n");
        }
    }
}

// --- The window base, through a test subclass ---
class TestWindow : public Win32Window {
public:
    // created_result sets what OnWindowCreated reports; messages logs every message that reaches
    // the subclass, in order.
    bool created_result = true;
    int created_calls = 0;
    int destroyed_calls = 0;
    std::vector<UINT> messages;
    bool ncdestroy_after_destroy = false;
    bool stored_handle_cleared_at_ncdestroy = false;

    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override
    {
        messages.push_back(message);
        if (message == WM_NCDESTROY) {
            for (UINT seen : messages)
                ncdestroy_after_destroy |= seen == WM_DESTROY;
            // True only when the base had already cleared its stored handle before WM_NCDESTROY,
            // while the message still carries the window.
            stored_handle_cleared_at_ncdestroy = window_handle() == nullptr && window != nullptr;
        }
        return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
    }
    bool OnWindowCreated() override
    {
        ++created_calls;
        // The base is still called first, so its own creation work runs whatever created_result
        // says.
        return Win32Window::OnWindowCreated() && created_result;
    }
    void OnWindowDestroyed() override { ++destroyed_calls; }
};

bool ClassRegistered()
{
    WNDCLASSW info;
    return ::GetClassInfoW(::GetModuleHandleW(nullptr), Win32Window::kWindowClassName, &info) != FALSE;
}

bool QuitPosted()
{
    MSG message;
    return ::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

void PumpMessages()
{
    MSG message;
    // Filtering up to WM_QUIT - 1 leaves a posted quit in the queue for QuitPosted to find.
    while (::PeekMessageW(&message, nullptr, 0, WM_QUIT - 1, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

RECT OuterRect(HWND window)
{
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    return rect;
}

bool SameRect(const RECT& rect, int x, int y, int width, int height)
{
    const bool same = rect.left == x && rect.top == y && rect.right - rect.left == width
        && rect.bottom - rect.top == height;
    if (!same)
        std::printf("  rect %ld,%ld %ldx%ld, expected %d,%d %dx%d\n", rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, x, y, width, height);
    return same;
}

// A child window needs a parent at creation, so a hidden static parking window, made once, holds
// each content window until AttachContent reparents it.
HWND MakeContent()
{
    static HWND parking = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                                            ::GetModuleHandleW(nullptr), nullptr);
    return ::CreateWindowExW(0, L"STATIC", L"content", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, parking, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}

void TestWindowBase()
{
    // Scaled to the DPI of the monitor nearest the origin.
    const struct {
        UINT dpi;
        // Origin and size are scaled by dpi / 96 and truncated: at 120, 1280 x 1.25 = 1600 and 10
        // x 1.25 = 12.5 gives 12; at 168, 10 x 1.75 = 17.5 gives 17.
        int x, y, width, height;
    } scales[] = {{96, 10, 10, 1280, 720}, {120, 12, 12, 1600, 900}, {144, 15, 15, 1920, 1080}, {168, 17, 17, 2240, 1260}};
    for (const auto& scale : scales) {
        test_dpi = scale.dpi;
        TestWindow window;
        CHECK(window.OpenWindow(L"scaled", WindowOrigin(10, 10), WindowSize(1280, 720)));
        CHECK(!::IsWindowVisible(window.window_handle()));
        CHECK(SameRect(OuterRect(window.window_handle()), scale.x, scale.y, scale.width, scale.height));
    }
    // Reset so the later blocks run at the base scale.
    test_dpi = 96;

    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) get the default handling;
    // OnWindowCreated once.
    {
        TestWindow window;
        CHECK(window.OpenWindow(L"first", WindowOrigin(10, 10), WindowSize(300, 200)));
        CHECK(window.created_calls == 1);
        // Neither message may reach the subclass, since both arrive before the object is tied to
        // the window.
        for (UINT message : window.messages)
            CHECK(message != WM_GETMINMAXINFO && message != WM_NCCREATE);
    }

    // OnWindowCreated false: OpenWindow false; the hidden window goes with the object.
    {
        HWND left_over = nullptr;
        {
            TestWindow window;
            window.created_result = false;
            CHECK(!window.OpenWindow(L"refused", WindowOrigin(10, 10), WindowSize(300, 200)));
            left_over = window.window_handle();
            CHECK(::IsWindow(left_over));
        }
        // Destroying the object also destroyed the window that the refused OpenWindow left behind.
        CHECK(!::IsWindow(left_over));
    }

    // A second OpenWindow on the same object destroys the first window first.
    {
        TestWindow window;
        CHECK(window.OpenWindow(L"one", WindowOrigin(10, 10), WindowSize(300, 200)));
        HWND first = window.window_handle();
        const int destroyed_before = window.destroyed_calls;
        CHECK(window.OpenWindow(L"two", WindowOrigin(20, 20), WindowSize(300, 200)));
        CHECK(!::IsWindow(first));
        CHECK(::IsWindow(window.window_handle()));
        CHECK(window.window_handle() != first);
        CHECK(window.destroyed_calls > destroyed_before);
    }

    // The quit message only with SetExitOnClose(true).
    {
        // Drains any earlier quit message so the checks below see only this block's.
        QuitPosted();
        TestWindow window;
        CHECK(window.OpenWindow(L"close", WindowOrigin(10, 10), WindowSize(300, 200)));
        ::DestroyWindow(window.window_handle());
        CHECK(window.window_handle() == nullptr);
        CHECK(!QuitPosted());
        // The same object can open again after its window was closed.
        CHECK(window.OpenWindow(L"close", WindowOrigin(10, 10), WindowSize(300, 200)));
        window.SetExitOnClose(true);
        ::DestroyWindow(window.window_handle());
        CHECK(QuitPosted());
        CHECK(window.ncdestroy_after_destroy);
        CHECK(window.stored_handle_cleared_at_ncdestroy);
    }

    // The class stays registered while any object lives.
    {
        auto* first = new TestWindow;
        auto* second = new TestWindow;
        CHECK(first->OpenWindow(L"a", WindowOrigin(10, 10), WindowSize(300, 200)));
        CHECK(ClassRegistered());
        delete first;
        CHECK(ClassRegistered());
        delete second;
        // Deleting the last object unregisters the class, and the next OpenWindow registers it
        // again.
        CHECK(!ClassRegistered());
        TestWindow again;
        CHECK(again.OpenWindow(L"b", WindowOrigin(10, 10), WindowSize(300, 200)));
        CHECK(ClassRegistered());
    }

    // Content fills the client area on WM_SIZE and gets the focus on WM_ACTIVATE;
    // WM_DPICHANGED moves to the suggested rectangle.
    {
        TestWindow window;
        CHECK(window.OpenWindow(L"content", WindowOrigin(10, 10), WindowSize(640, 480)));
        HWND content = MakeContent();
        window.AttachContent(content);
        CHECK(::GetParent(content) == window.window_handle());
        RECT client = window.ClientBounds();
        // Only the size is compared: the content keeps its own position, while its width and
        // height must equal the client's right and bottom.
        CHECK(SameRect(OuterRect(content), OuterRect(content).left, OuterRect(content).top, client.right, client.bottom));
        window.Reveal();
        PumpMessages();
        CHECK(::IsWindowVisible(window.window_handle()));

        ::SetWindowPos(window.window_handle(), nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
        client = window.ClientBounds();
        RECT content_rect = {};
        ::GetClientRect(content, &content_rect);
        CHECK(content_rect.right == client.right && content_rect.bottom == client.bottom);

        ::SetFocus(nullptr);
        ::SendMessageW(window.window_handle(), WM_ACTIVATE, WA_ACTIVE, 0);
        CHECK(::GetFocus() == content);

        // The suggested outer rectangle: 1000 x 760 at 100,120.
        RECT suggested = {100, 120, 100 + 1000, 120 + 760};
        ::SendMessageW(window.window_handle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
        CHECK(SameRect(OuterRect(window.window_handle()), 100, 120, 1000, 760));
        client = window.ClientBounds();
        ::GetClientRect(content, &content_rect);
        CHECK(content_rect.right == client.right && content_rect.bottom == client.bottom);
    }

    // The default branch uses the message's own window: after WM_DESTROY has
    // cleared the stored handle, default handling still reaches the window.
    {
        TestWindow window;
        CHECK(window.OpenWindow(L"before", WindowOrigin(10, 10), WindowSize(300, 200)));
        HWND handle = window.window_handle();
        ::SendMessageW(handle, WM_DESTROY, 0, 0);
        CHECK(window.window_handle() == nullptr);
        // Default handling of WM_SETTEXT returns TRUE and sets the title, proving the message
        // still reached the window.
        CHECK(::SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"after")) == TRUE);
        wchar_t title[32] = {};
        ::GetWindowTextW(handle, title, 32);
        CHECK(std::wstring(title) == L"after");
        ::DestroyWindow(handle);
    }
}

// --- The title bar follows AppsUseLightTheme ---
constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// A null type deletes the value, "dword" writes value, and any other type writes the text "0" to
// show a non-DWORD value is ignored.
void SetThemeValue(const wchar_t* type_name, DWORD value)
{
    HKEY key = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (!type_name) {
        ::RegDeleteValueW(key, L"AppsUseLightTheme");
    } else if (std::wstring(type_name) == L"dword") {
        ::RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    } else {
        const wchar_t text[] = L"0";
        ::RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
    }
    ::RegCloseKey(key);
}

void TestTheme()
{
    const struct {
        const char* name;
        const wchar_t* type;
        DWORD value;
        int calls;
        BOOL dark;
    } cases[] = {
        {"dark apps", L"dword", 0, 1, TRUE},
        {"light apps", L"dword", 1, 1, FALSE},
        {"value missing", nullptr, 0, 0, FALSE},
        {"text value", L"sz", 0, 0, FALSE},
    };
    for (const auto& test : cases) {
        SetThemeValue(test.type, test.value);
        dwm_calls.clear();
        TestWindow window;
        CHECK(window.OpenWindow(L"theme", WindowOrigin(10, 10), WindowSize(300, 200)));
        // Each case expects at most one call, for this window, with attribute 20, the expected
        // BOOL and a size of 4, the size of a BOOL.
        const bool as_expected = static_cast<int>(dwm_calls.size()) == test.calls
            && (test.calls == 0
                || (dwm_calls[0].window == window.window_handle() && dwm_calls[0].attribute == 20
                    && dwm_calls[0].value == test.dark && dwm_calls[0].size == 4));
        if (!as_expected) {
            ++failures;
            std::printf("FAIL theme, %s: %d calls\n", test.name, static_cast<int>(dwm_calls.size()));
        }
    }

    // Read again on the colour-scheme message.
    SetThemeValue(L"dword", 1);
    dwm_calls.clear();
    TestWindow window;
    CHECK(window.OpenWindow(L"theme", WindowOrigin(10, 10), WindowSize(300, 200)));
    SetThemeValue(L"dword", 0);
    ::SendMessageW(window.window_handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    // Opening read light (FALSE); after the value changed to 0, the message made it read again and
    // send TRUE.
    CHECK(dwm_calls.size() == 2);
    CHECK(dwm_calls.size() == 2 && dwm_calls[0].value == FALSE && dwm_calls[1].value == TRUE);
    // Removes the value, since it stays under the current user after the test.
    SetThemeValue(nullptr, 0);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Checked first: a process started by CollectFrom only collects and prints its arguments.
    if (::GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0)
        return RunArgumentsChild();
    const std::wstring group = argc > 1 ? argv[1] : L"";
    if (group == L"utf8")
        TestUtf8();
    else if (group == L"arguments")
        TestArguments();
    else if (group == L"window")
        TestWindowBase();
    else if (group == L"theme")
        TestTheme();
    else {
        std::printf("usage: host_unit_tests utf8|arguments|window|theme\n");
        // 2 for a usage error, apart from 1 for failed checks.
        return 2;
    }
    std::printf("%s: %s\n", WideToUtf8(group.c_str()).c_str(), failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
