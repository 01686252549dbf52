#pragma once

// The application library's entry point, called by the host program.
int ovenlarkMain(int argc, char** argv);
