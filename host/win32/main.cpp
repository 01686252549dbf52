// The Windows host program: opens the main window, starts the engine with the
// application library and the command line, and runs the message loop.
#include "engine_host_window.h"
#include "engine_project.h"
#include "utils.h"

#include <objbase.h>
#include <windows.h>

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE prev, wchar_t* command_line, int show_command)
{
    (void)instance;
    (void)prev;
    (void)command_line;
    (void)show_command;

    // A console when started from one; a new one under a debugger.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        AttachDebugConsole();

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    engine::EngineProject project(L"data");
    std::vector<std::string> command_line_arguments = CollectEntrypointArguments();
    project.set_entrypoint_arguments(std::move(command_line_arguments));

    EngineHostWindow window(project);
    const WindowOrigin origin(10, 10);
    const WindowSize size(1280, 720);
    if (!window.OpenWindow(L"ovenlark_admin", origin, size))
        return EXIT_FAILURE;
    window.SetExitOnClose(true);

    MSG message;
    // GetMessageW returns 0 after the quit message (and -1 on an error,
    // which must not spin the loop).
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::CoUninitialize();
    return EXIT_SUCCESS;
}
