// The six platform plugins the host registers with the engine, in order.
#pragma once

#include "embedder.h"
#include "engine_view_controller.h"

#define PLUGIN_IMPORT extern "C" __declspec(dllimport)

PLUGIN_IMPORT void AudioPlaybackPluginRegisterWithRegistrar(EmbedderPluginRegistrarRef registrar);
PLUGIN_IMPORT void ConnectivityStatusPluginRegisterWithRegistrar(EmbedderPluginRegistrarRef registrar);
PLUGIN_IMPORT void LocalNotificationPluginRegisterWithRegistrar(EmbedderPluginRegistrarRef registrar);
PLUGIN_IMPORT void DocumentPrintPluginRegisterWithRegistrar(EmbedderPluginRegistrarRef registrar);
PLUGIN_IMPORT void UrlLaunchPluginRegisterWithRegistrar(EmbedderPluginRegistrarRef registrar);

// Linked into the host and exported by it.
extern "C" __declspec(dllexport) void CloudCoreBridgePluginRegisterWithRegistrar(
    EmbedderPluginRegistrarRef registrar);

void RegisterAppPlugins(engine::Engine* engine);
