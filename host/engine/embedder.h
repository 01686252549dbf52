// The C interface of the UI engine's Windows embedding library
// (engine_embedder.dll), as the host and its client layer call it.
#pragma once

#include <windows.h>

#include <stdint.h>

#if defined(ENGINE_EMBEDDER_IMPLEMENTATION)
#define EMBEDDER_EXPORT __declspec(dllexport)
#elif defined(ENGINE_EMBEDDER_LINKED_IN)
#define EMBEDDER_EXPORT
#else
#define EMBEDDER_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EmbedderEngineState* EmbedderEngineRef;
typedef struct EmbedderViewControllerState* EmbedderViewControllerRef;
typedef struct EmbedderViewState* EmbedderViewRef;
typedef struct EmbedderPluginRegistrarState* EmbedderPluginRegistrarRef;

typedef void (*EmbedderNextFrameCallback)(void* user_data);

// What the engine starts from. The paths are absolute or relative to the
// folder of the executable.
typedef struct {
    const wchar_t* assets_path;
    const wchar_t* icu_data_path;
    const wchar_t* aot_library_path;
    const char* entrypoint; // none or empty: the library's default entry
    int entrypoint_argc;
    const char** entrypoint_argv;
    int32_t gpu_preference;
    int32_t ui_thread_policy;
} EmbedderEngineProperties;

EMBEDDER_EXPORT EmbedderEngineRef EmbedderEngineCreate(const EmbedderEngineProperties* properties);
EMBEDDER_EXPORT bool EmbedderEngineDestroy(EmbedderEngineRef engine);
EMBEDDER_EXPORT EmbedderPluginRegistrarRef EmbedderEngineGetPluginRegistrar(EmbedderEngineRef engine,
                                                                            const char* plugin_name);
EMBEDDER_EXPORT void EmbedderEngineSetNextFrameCallback(EmbedderEngineRef engine, EmbedderNextFrameCallback callback,
                                                        void* user_data);
EMBEDDER_EXPORT void EmbedderEngineReloadSystemFonts(EmbedderEngineRef engine);

// Takes ownership of the engine, also when it fails.
EMBEDDER_EXPORT EmbedderViewControllerRef EmbedderViewControllerCreate(int width, int height,
                                                                       EmbedderEngineRef engine);
// Removes the view and shuts the engine down.
EMBEDDER_EXPORT void EmbedderViewControllerDestroy(EmbedderViewControllerRef controller);
EMBEDDER_EXPORT EmbedderEngineRef EmbedderViewControllerGetEngine(EmbedderViewControllerRef controller);
EMBEDDER_EXPORT EmbedderViewRef EmbedderViewControllerGetView(EmbedderViewControllerRef controller);
EMBEDDER_EXPORT void EmbedderViewControllerForceRedraw(EmbedderViewControllerRef controller);
// True when the engine handled the message; *result then holds its result.
EMBEDDER_EXPORT bool EmbedderViewControllerHandleTopLevelWindowProc(EmbedderViewControllerRef controller,
                                                                    HWND window, UINT message, WPARAM wparam,
                                                                    LPARAM lparam, LRESULT* result);

EMBEDDER_EXPORT HWND EmbedderViewGetWindowHandle(EmbedderViewRef view);

EMBEDDER_EXPORT UINT EmbedderGetDpiForMonitor(HMONITOR monitor);
EMBEDDER_EXPORT void EmbedderResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif
