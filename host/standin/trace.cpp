#include "standin.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace standin {

namespace {

std::wstring Widen(const std::string& text)
{
    if (text.empty())
        return {};
    // The first call, with no buffer, only measures; the string is then sized from that count and
    // filled by the second call.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

} // namespace

std::string Environment(const char* name)
{
    const std::wstring wide_name = Widen(name);
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (length == 0)
        return {};
    std::vector<wchar_t> value(length);
    ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), length);
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, value.data(), -1, nullptr, 0, nullptr, nullptr);
    // With -1 as the source length the count includes the terminator, so one byte fewer is kept; a
    // failed conversion (0) gives an empty string.
    std::string text(static_cast<size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
    if (bytes > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, value.data(), -1, text.data(), bytes, nullptr, nullptr);
    return text;
}

void Trace(const std::string& line)
{
    const std::string path = Environment("STANDIN_TRACE");
    if (path.empty())
        return;
    FILE* file = _wfopen(Widen(path).c_str(), L"ab");
    if (!file)
        return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
}

} // namespace standin
