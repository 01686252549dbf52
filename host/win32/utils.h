// Console and command-line helpers of the host's start-up.
#pragma once

#include <string>
#include <vector>

// Opens a new console and points the standard streams at it.
void AttachDebugConsole();

// The command-line arguments after the program name, as UTF-8 texts.
std::vector<std::string> CollectEntrypointArguments();

// A terminated UTF-16 text as UTF-8; empty for none, for an empty text and
// for text that is not valid UTF-16.
std::string WideToUtf8(const wchar_t* utf16_string);
