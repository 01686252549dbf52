// The host's main window: starts the engine with the application library,
// registers the plugins, embeds the engine's view and shows itself after the
// first rendered frame.
#pragma once

#include "engine_project.h"
#include "engine_view_controller.h"
#include "win32_window.h"

#include <memory>

class EngineHostWindow : public Win32Window {
public:
    explicit EngineHostWindow(const engine::EngineProject& project);
    ~EngineHostWindow() override;

protected:
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    engine::EngineProject engine_project;
    std::unique_ptr<engine::EngineViewController> view_controller;
};
