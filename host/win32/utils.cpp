/*
 * Start-up helpers: a new console wired to the C and C++ standard streams, and the process command
 * line split into UTF-8 arguments.
 */
#include "utils.h"

#include "embedder.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <stdio.h>
#include <windows.h>

#include <iostream>

void AttachDebugConsole()
{
    // When no console can be allocated, as when the process already has one, nothing is
    // redirected.
    if (!::AllocConsole())
        return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    // After the C streams are reopened, the C++ streams are synchronised with them again, and the
    // embedder resyncs its own output.
    std::ios::sync_with_stdio();
    EmbedderResyncOutputStreams();
}

std::vector<std::string> CollectEntrypointArguments()
{
    int argc = 0;
    // The returned array is one LocalFree allocation, released once its texts are copied.
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr)
        return {};
    std::vector<std::string> arguments;
    // Element 0 is the program path.
    for (int i = 1; i < argc; ++i)
        arguments.push_back(WideToUtf8(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

std::string WideToUtf8(const wchar_t* utf16_string)
{
    if (utf16_string == nullptr)
        return {};
    // With length -1 the count includes the terminator: L"ab" gives 3.
    const int target_length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16_string, -1, nullptr, 0,
                                                     nullptr, nullptr);
    // 0: the text is not valid UTF-16; 1: only the terminator.
    if (target_length <= 1)
        return {};
    std::string utf8_string(static_cast<size_t>(target_length - 1), '\0');
    // The second call excludes the terminator, so for L"ab" exactly 2 bytes fill the 2-byte
    // buffer.
    const int input_length = static_cast<int>(wcslen(utf16_string));
    const int converted_length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16_string, input_length,
                                                       utf8_string.data(), target_length - 1, nullptr, nullptr);
    if (converted_length == 0)
        return {};
    return utf8_string;
}
