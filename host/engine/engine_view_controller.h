// The client layer over the embedding library: the engine of a view
// controller and the controller that owns it.
#pragma once

#include "embedder.h"
#include "engine_project.h"

#include <functional>
#include <optional>

namespace engine {

// The engine as its view controller owns it. Not owned here.
class Engine {
public:
    explicit Engine(EmbedderEngineRef engine) : engine_(engine) {}
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    EmbedderPluginRegistrarRef GetRegistrarForPlugin(const std::string& plugin_name);
    // Runs the action once, after the next rendered frame.
    void SetNextFrameCallback(std::function<void()> callback);
    void ReloadSystemFonts();

private:
    static void OnNextFrame(void* user_data);

    EmbedderEngineRef engine_;
    std::function<void()> next_frame_callback_;
};

class EngineViewController {
public:
    // Starts an engine from the project and a view of width x height physical
    // pixels for it. On failure writes "Failed to create view controller."
    // to standard error and stays without engine and view.
    EngineViewController(int width, int height, const EngineProject& project);
    ~EngineViewController();
    EngineViewController(const EngineViewController&) = delete;
    EngineViewController& operator=(const EngineViewController&) = delete;

    Engine* engine() { return engine_.has_value() ? &*engine_ : nullptr; }
    EmbedderViewRef view() const { return view_; }
    HWND view_window() const;

    void ForceRedraw();
    // The engine's result when it handled the message.
    std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    EmbedderViewControllerRef controller_ = nullptr;
    std::optional<Engine> engine_;
    EmbedderViewRef view_ = nullptr;
};

// The folder of the running executable, with a trailing backslash.
std::wstring ExecutableFolder();
// A relative path made absolute against the executable's folder, never the
// current directory; an absolute path as it is.
std::wstring ResolveAgainstExecutable(const std::wstring& path);

} // namespace engine
