// A stand-in plugin library: one registration function, compiled once per
// plugin with its name (STANDIN_PLUGIN_FUNCTION).
#include "standin.h"

extern "C" __declspec(dllexport) void STANDIN_PLUGIN_FUNCTION(EmbedderPluginRegistrarRef registrar)
{
    const char* name = registrar ? StandinRegistrarName(registrar) : nullptr;
    standin::Trace(std::string("registered ") + STANDIN_PLUGIN_LABEL + " registrar=" + (name ? name : "none"));
}
