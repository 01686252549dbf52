// The description of the engine project: where the engine finds the asset
// bundle, the ICU data and the application library, and what the library's
// entry point receives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class EngineProject {
public:
    // The project of a folder holding "assets", "icudtl.dat" and "app.so".
    // The paths stay as given (relative to the executable's folder).
    explicit EngineProject(const std::wstring& data_folder);

    const std::wstring& assets_path() const { return assets_path_; }
    const std::wstring& icu_data_path() const { return icu_data_path_; }
    const std::wstring& aot_library_path() const { return aot_library_path_; }
    const std::string& entrypoint() const { return entrypoint_; }
    const std::vector<std::string>& entrypoint_arguments() const { return entrypoint_arguments_; }
    void set_entrypoint_arguments(std::vector<std::string> arguments)
    {
        entrypoint_arguments_ = std::move(arguments);
    }
    int32_t gpu_preference() const { return gpu_preference_; }
    int32_t ui_thread_policy() const { return ui_thread_policy_; }

    // The name of the asset bundle folder inside the data folder.
    static constexpr const wchar_t* kAssetBundleFolder = L"assets";

private:
    std::wstring assets_path_;
    std::wstring icu_data_path_;
    std::wstring aot_library_path_;
    std::string entrypoint_;
    std::vector<std::string> entrypoint_arguments_;
    int32_t gpu_preference_ = 0;
    int32_t ui_thread_policy_ = 0;
};

} // namespace engine
