// Test stand-ins for the engine embedding library, the five plugin libraries
// and the application library. They record what the host does with them in
// the file named by STANDIN_TRACE, one line per event, and are steered by
// environment variables (see engine_embedder.cpp).
#pragma once

#include "embedder.h"

#include <string>

#if defined(ENGINE_EMBEDDER_IMPLEMENTATION)
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define STANDIN_EXPORT extern "C" __declspec(dllimport)
#endif

// The name the registrar was asked for.
STANDIN_EXPORT const char* StandinRegistrarName(EmbedderPluginRegistrarRef registrar);

namespace standin {

// Appends one line to the trace file, when STANDIN_TRACE names one.
void Trace(const std::string& line);
// A variable of the environment, UTF-8; empty when unset.
std::string Environment(const char* name);

} // namespace standin
