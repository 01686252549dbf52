/*
 * Embeds the engine's view in the base top-level window. Creation builds the view controller at
 * the client size, registers the plugins, attaches the view as the content window and shows the
 * window on the engine's next frame. Messages reach the controller first and the base handler
 * afterwards. Destruction drops the controller before the base class cleans up.
 */
#include "engine_host_window.h"

#include "plugin_registrant.h"

EngineHostWindow::EngineHostWindow(const engine::EngineProject& project)
    : engine_project(project)
{
}

EngineHostWindow::~EngineHostWindow() { view_controller.reset(); }

bool EngineHostWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;

    // The client area is already scaled to the monitor's DPI by OpenWindow, so the controller gets
    // physical pixels.
    const RECT frame = ClientBounds();
    // The controller that was there before goes after the replacement.
    auto previous = std::move(view_controller);
    view_controller = std::make_unique<engine::EngineViewController>(frame.right - frame.left,
                                                                     frame.bottom - frame.top, engine_project);
    previous.reset();
    // A controller without an engine or a view makes OpenWindow return false.
    if (!view_controller->engine() || !view_controller->view())
        return false;

    RegisterAppPlugins(view_controller->engine());
    AttachContent(view_controller->view_window());

    // The window was created hidden; it is shown once the engine reports the frame that the forced
    // redraw below asks for.
    view_controller->engine()->SetNextFrameCallback([this]() { this->Reveal(); });
    view_controller->ForceRedraw();
    return true;
}

void EngineHostWindow::OnWindowDestroyed()
{
    if (view_controller) {
        // The field is cleared before the engine shuts down: messages that
        // arrive meanwhile find no controller.
        auto controller = std::move(view_controller);
        controller.reset();
    }
    Win32Window::OnWindowDestroyed();
}

LRESULT EngineHostWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (view_controller) {
        // A value from the controller ends the message here; otherwise font changes reload the
        // system fonts and the base class handles the rest.
        if (const std::optional<LRESULT> result
            = view_controller->HandleTopLevelWindowProc(window, message, wparam, lparam))
            return *result;
    }
    if (message == WM_FONTCHANGE && view_controller && view_controller->engine())
        view_controller->engine()->ReloadSystemFonts();
    return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}
