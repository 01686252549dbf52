// The Linux launcher: loads the application library "data/app.so" from the
// folder of this executable and runs its entry with the command line as given.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// The folder of the running executable, never the current directory: a
// library planted in the folder the program is started from must not run.
std::string executableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    const std::string exe(path, static_cast<size_t>(length));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = executableFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "ovenlark_admin: cannot find the folder of the executable\n");
        return 1;
    }
    const std::string library = folder + "/data/app.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "ovenlark_admin: cannot load %s: %s\n", library.c_str(), dlerror());
        return 1;
    }
    dlerror();
    using Entry = int (*)(int, char**);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "ovenlark_app_main"));
    if (!entry) {
        const char* error = dlerror();
        std::fprintf(stderr, "ovenlark_admin: cannot start %s: %s\n", library.c_str(),
                     error ? error : "no entry ovenlark_app_main");
        return 1;
    }
    // The library stays loaded until the process ends: Qt's static objects
    // are destroyed at exit, after main returns.
    return entry(argc, argv);
}
