// <windows.h> as the Windows build includes it: the lean set, and without
// the min and max macros that would break the standard library's.
// Include it after our own headers: their constants share names with its macros.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
