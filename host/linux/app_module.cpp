// The entry of the application library as the launcher loads it.
#include "app/main.h"

extern "C" __attribute__((visibility("default"))) int ovenlark_app_main(int argc, char** argv)
{
    return ovenlarkMain(argc, argv);
}
