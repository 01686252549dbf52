// A stand-in application library (data/app.so): records the arguments its
// entry receives and returns.
#include "standin.h"

extern "C" __declspec(dllexport) int ovenlark_app_main(int argc, const char* const* argv)
{
    standin::Trace(std::string(STANDIN_APP_LABEL) + " argc=" + std::to_string(argc));
    for (int i = 0; i < argc; ++i)
        standin::Trace("app-arg " + std::to_string(i) + " " + argv[i]);
    return 0;
}
