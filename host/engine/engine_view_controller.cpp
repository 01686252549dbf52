/*
 * Resolves the project's paths against the executable's folder, fills the C properties, and
 * creates the engine and its view controller through the embedding interface. Once created, the
 * controller owns the engine, so Engine only borrows its handle and the destructor releases both
 * through EmbedderViewControllerDestroy. Next-frame actions go through a static trampoline that
 * receives the Engine as user data and runs the stored action once.
 */
#include "engine_view_controller.h"

#include <iostream>
#include <vector>

namespace engine {

std::wstring ExecutableFolder()
{
    // Starts at MAX_PATH and doubles the buffer while GetModuleFileNameW fills it completely,
    // which means the name was cut short; a length of 0 means the call failed and gives an empty
    // string.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            const auto slash = path.find_last_of(L"\\/");
            // Keeps the separator, so "C:\app\host.exe" gives "C:\app\".
            return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring ResolveAgainstExecutable(const std::wstring& path)
{
    // A drive letter ("C:...") or a leading slash or backslash counts as absolute; an empty path
    // stays empty instead of becoming the folder itself.
    const bool absolute = (path.size() >= 2 && path[1] == L':')
        || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
    if (absolute || path.empty())
        return path;
    return ExecutableFolder() + path;
}

EmbedderPluginRegistrarRef Engine::GetRegistrarForPlugin(const std::string& plugin_name)
{
    return EmbedderEngineGetPluginRegistrar(engine_, plugin_name.c_str());
}

void Engine::SetNextFrameCallback(std::function<void()> callback)
{
    next_frame_callback_ = std::move(callback);
    // Each call replaces the stored action and re-registers the trampoline with this Engine as
    // user data, so the Engine must still exist when the next frame arrives.
    EmbedderEngineSetNextFrameCallback(engine_, &Engine::OnNextFrame, this);
}

void Engine::OnNextFrame(void* user_data)
{
    auto* self = static_cast<Engine*>(user_data);
    // Moves the action out and clears the member before running it, so an action that sets a new
    // next-frame action is not wiped afterwards, and each action runs at most once.
    auto callback = std::move(self->next_frame_callback_);
    self->next_frame_callback_ = nullptr;
    if (callback)
        callback();
}

void Engine::ReloadSystemFonts() { EmbedderEngineReloadSystemFonts(engine_); }

EngineViewController::EngineViewController(int width, int height, const EngineProject& project)
{
    // The resolved strings and argument vector are locals, so the pointers placed in properties
    // are valid only while this constructor runs.
    const std::wstring assets = ResolveAgainstExecutable(project.assets_path());
    const std::wstring icu = ResolveAgainstExecutable(project.icu_data_path());
    const std::wstring library = ResolveAgainstExecutable(project.aot_library_path());
    std::vector<const char*> arguments;
    for (const std::string& argument : project.entrypoint_arguments())
        arguments.push_back(argument.c_str());

    EmbedderEngineProperties properties = {};
    properties.assets_path = assets.c_str();
    properties.icu_data_path = icu.c_str();
    properties.aot_library_path = library.c_str();
    // An empty entry point is passed as null, and an empty argument list as a null argv with argc
    // 0.
    properties.entrypoint = project.entrypoint().empty() ? nullptr : project.entrypoint().c_str();
    properties.entrypoint_argc = static_cast<int>(arguments.size());
    properties.entrypoint_argv = arguments.empty() ? nullptr : arguments.data();
    properties.gpu_preference = project.gpu_preference();
    properties.ui_thread_policy = project.ui_thread_policy();

    EmbedderEngineRef engine = EmbedderEngineCreate(&properties);
    // A failed engine leaves controller_ null; a failed controller has already taken the engine,
    // so nothing is destroyed here.
    if (engine)
        controller_ = EmbedderViewControllerCreate(width, height, engine);
    if (!controller_) {
        std::cerr << "Failed to create view controller." << std::endl;
        return;
    }
    // engine_ wraps the handle the controller reports, not the local one, and stays empty if it
    // reports none.
    if (EmbedderEngineRef owned = EmbedderViewControllerGetEngine(controller_))
        engine_.emplace(owned);
    view_ = EmbedderViewControllerGetView(controller_);
}

EngineViewController::~EngineViewController()
{
    // Destroying the controller also shuts the engine down, so engine_ is not released separately.
    if (controller_)
        EmbedderViewControllerDestroy(controller_);
}

// Null when construction failed.
HWND EngineViewController::view_window() const { return view_ ? EmbedderViewGetWindowHandle(view_) : nullptr; }

void EngineViewController::ForceRedraw()
{
    if (controller_)
        EmbedderViewControllerForceRedraw(controller_);
}

std::optional<LRESULT> EngineViewController::HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                                      LPARAM lparam)
{
    // Without a controller nothing is handled and the caller processes the message itself.
    if (!controller_)
        return std::nullopt;
    LRESULT result = 0;
    if (EmbedderViewControllerHandleTopLevelWindowProc(controller_, window, message, wparam, lparam, &result))
        return result;
    return std::nullopt;
}

} // namespace engine
