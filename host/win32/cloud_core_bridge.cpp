// The cloud-core bridge plugin. On Windows the application library skips the
// cloud messaging and crash-reporting services, so the bridge has nothing to
// offer the engine: its registration takes the registrar and registers no
// channel.
#include "plugin_registrant.h"

extern "C" __declspec(dllexport) void CloudCoreBridgePluginRegisterWithRegistrar(
    EmbedderPluginRegistrarRef registrar)
{
    (void)registrar;
}
