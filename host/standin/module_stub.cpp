// A stand-in for one of the modules shipped beside the application library
// (data/alarm_audio.so, data/receipt_printing.so): it exports the module's
// entry, which records that it was called and offers nothing, as a module
// whose facility is unavailable would.
#include "standin.h"

extern "C" __declspec(dllexport) void* STANDIN_MODULE_ENTRY()
{
    standin::Trace(std::string(STANDIN_MODULE_LABEL) + " entry");
    return nullptr;
}
