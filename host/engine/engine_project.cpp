/*
 * Builds the three data paths by joining the folder, a backslash and fixed names.
 */
#include "engine_project.h"

namespace engine {

EngineProject::EngineProject(const std::wstring& data_folder)
    : assets_path_(data_folder + L"\\" + kAssetBundleFolder)
    , icu_data_path_(data_folder + L"\\icudtl.dat")
    , aot_library_path_(data_folder + L"\\app.so")
{
}

} // namespace engine
