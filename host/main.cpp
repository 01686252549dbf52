// The native host program: hands the command line to the application library.
#include "main.h"

int main(int argc, char** argv)
{
    return ovenlarkMain(argc, argv);
}
