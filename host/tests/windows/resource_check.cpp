// Reads the resources of a built executable as Windows sees them:
//   resource_check <exe> <company name>
// Prints one line per failed check; ends with 0 when all passed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Counts failed checks across all the checks; wmain turns any nonzero count into exit code 1.
int failures = 0;

// Only failures print, so the output lists just what went wrong.
void Check(bool condition, const std::string& what)
{
    if (!condition) {
        ++failures;
        std::printf("FAIL %s\n", what.c_str());
    }
}

std::string Narrow(const wchar_t* text)
{
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size query counts the terminator because the length is -1, so the string gets one byte
    // less: an empty text gives 1 and stays empty, and a failed query (0) also stays empty. The
    // terminator written last lands in the slot std::string keeps past its size.
    std::string result(static_cast<size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
    if (bytes > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), bytes, nullptr, nullptr);
    return result;
}

#pragma pack(push, 2)
// Packed to two bytes so that one entry takes 14 bytes, as stored in the resource; with default
// padding it would take 16, and every entry after the first would be read at the wrong offset.
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colors;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    DWORD bytes;
    WORD id;
};
// Six bytes; the entries follow directly after it.
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

// Expects group 101 to list six 32-bit images from largest to smallest, each with its own RT_ICON
// resource present.
void CheckIcon(HMODULE module)
{
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    Check(found != nullptr, "icon group 101 present");
    if (!found)
        return;
    const auto* header = static_cast<const IconGroupHeader*>(::LockResource(::LoadResource(module, found)));
    const int sizes[] = {256, 128, 64, 48, 32, 16};
    // A wrong count fails here once; the loop still compares only the entries present, up to six.
    Check(header->count == 6, "icon group holds six images, has " + std::to_string(header->count));
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(header + 1);
    for (int i = 0; i < header->count && i < 6; ++i) {
        // The byte field tops out at 255, so a 256-pixel image stores 0 and is read back here as
        // 256.
        const int size = entries[i].width == 0 ? 256 : entries[i].width;
        Check(size == sizes[i], "icon " + std::to_string(i) + " is " + std::to_string(sizes[i]) + " pixels, is "
                                    + std::to_string(size));
        Check(entries[i].bit_count == 32, "icon " + std::to_string(i) + " is 32-bit");
        // The entry's id names the separate RT_ICON resource that holds that image's pixels.
        Check(::FindResourceW(module, MAKEINTRESOURCEW(entries[i].id), RT_ICON) != nullptr,
              "icon image " + std::to_string(i) + " present");
    }
}

void CheckManifest(HMODULE module)
{
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    Check(found != nullptr, "manifest 1 present");
    if (!found)
        return;
    const char* data = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
    // The resource data carries no terminator, so its length comes from SizeofResource.
    const std::string manifest(data, ::SizeofResource(module, found));
    Check(manifest.find("level=\"asInvoker\"") != std::string::npos, "manifest asks for asInvoker");
    Check(manifest.find("uiAccess=\"false\"") != std::string::npos, "manifest asks for no UI access");
    // The angle brackets require PerMonitorV2 to be the element's whole text, so a value listing
    // other modes beside it fails.
    Check(manifest.find(">PerMonitorV2<") != std::string::npos, "manifest is PerMonitorV2 aware");
    Check(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos, "manifest supports Windows 10");
}

// Reads the version block by path rather than through the loaded module, so these checks run even
// when loading failed.
void CheckVersion(const wchar_t* path, const std::string& company)
{
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &handle);
    Check(size > 0, "version block present");
    if (size == 0)
        return;
    std::vector<BYTE> block(size);
    ::GetFileVersionInfoW(path, 0, size, block.data());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    Check(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed,
          "fixed version part present");
    if (fixed) {
        // MAKELONG(low, high): MAKELONG(0, 1) gives major 1 and minor 0, and MAKELONG(23, 22)
        // gives 22 then 23, so the two words together read 1.0.22.23.
        Check(fixed->dwFileVersionMS == MAKELONG(0, 1) && fixed->dwFileVersionLS == MAKELONG(23, 22),
              "file version 1.0.22.23");
        Check(fixed->dwProductVersionMS == MAKELONG(0, 1) && fixed->dwProductVersionLS == MAKELONG(23, 22),
              "product version 1.0.22.23");
        Check(fixed->dwFileType == VFT_APP, "file type VFT_APP");
        Check(fixed->dwFileOS == VOS__WINDOWS32, "target VOS__WINDOWS32");
    }
    struct Translation {
        WORD language;
        WORD code_page;
    }* translation = nullptr;
    // Only the first translation entry is compared, and only after length shows that one entry is
    // there.
    Check(::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length)
              && length >= sizeof(Translation) && translation->language == 0x0409 && translation->code_page == 1252,
          "translation 0409, 1252");
    const struct {
        const wchar_t* key;
        std::string expected;
    } texts[] = {
        {L"CompanyName", company},
        {L"FileDescription", "ovenlark_admin"},
        {L"FileVersion", "1.0.22+23"},
        {L"InternalName", "ovenlark_admin"},
        {L"OriginalFilename", "ovenlark_admin.exe"},
        {L"ProductName", "ovenlark_admin"},
        {L"ProductVersion", "1.0.22+23"},
    };
    for (const auto& text : texts) {
        // The block name is the language 0409 followed by the code page 1252 in hex (04E4),
        // matching the translation checked above.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904E4\\") + text.key;
        wchar_t* value = nullptr;
        const bool found = ::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length);
        // An absent value becomes "(missing)", which never equals an expected text, so it fails
        // with that word in the message.
        const std::string got = found && value ? Narrow(value) : std::string("(missing)");
        Check(got == text.expected, Narrow(text.key) + " is \"" + text.expected + "\", is \"" + got + "\"");
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::printf("usage: resource_check <exe> <company name>\n");
        return 2;
    }
    // Loading as a data file and image resource lets the resources be read without running the
    // executable's code.
    HMODULE module = ::LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    Check(module != nullptr, "executable loads as a resource file");
    if (module) {
        CheckIcon(module);
        CheckManifest(module);
        ::FreeLibrary(module);
    }
    CheckVersion(argv[1], Narrow(argv[2]));
    std::printf("resources: %s\n", failures ? "FAILED" : "passed");
    // 0 when every check passed and 1 when any failed; a usage error returns 2 above.
    return failures ? 1 : 0;
}
