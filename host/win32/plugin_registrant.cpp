/*
 * Hands each of the six plugins the registrar the engine returns for its name, in a fixed order.
 * The cloud-core bridge is the host's own exported function; the others are imported.
 */
#include "plugin_registrant.h"

void RegisterAppPlugins(engine::Engine* engine)
{
    AudioPlaybackPluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("AudioPlaybackPlugin"));
    ConnectivityStatusPluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("ConnectivityStatusPlugin"));
    CloudCoreBridgePluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("CloudCoreBridgePlugin"));
    LocalNotificationPluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("LocalNotificationPlugin"));
    DocumentPrintPluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("DocumentPrintPlugin"));
    UrlLaunchPluginRegisterWithRegistrar(engine->GetRegistrarForPlugin("UrlLaunchPlugin"));
}
