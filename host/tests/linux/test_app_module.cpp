// A stand-in for data/app.so: writes its arguments, one per line, to the file
// named by LAUNCHER_TEST_RECORD and returns LAUNCHER_TEST_EXIT_CODE.
#include <cstdio>
#include <cstdlib>

#ifndef WITHOUT_ENTRY
extern "C" __attribute__((visibility("default"))) int ovenlark_app_main(int argc, char** argv)
{
    if (const char* record = std::getenv("LAUNCHER_TEST_RECORD")) {
        if (FILE* file = std::fopen(record, "w")) {
            const char* marker = std::getenv("LAUNCHER_TEST_MARKER");
            std::fprintf(file, "module %s\n", marker ? marker : "real");
            for (int i = 0; i < argc; ++i)
                std::fprintf(file, "%s\n", argv[i]);
            std::fclose(file);
        }
    }
    const char* code = std::getenv("LAUNCHER_TEST_EXIT_CODE");
    return code ? std::atoi(code) : 0;
}
#else
extern "C" __attribute__((visibility("default"))) int some_other_function() { return 0; }
#endif
