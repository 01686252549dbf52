/*
 * One global holds the installed navigator; it is null until install() runs.
 */
#include "services/root_navigator.h"

namespace {
RootNavigator* g_navigator = nullptr;
}

RootNavigator* RootNavigator::current() { return g_navigator; }

void RootNavigator::install(RootNavigator* navigator) { g_navigator = navigator; }
