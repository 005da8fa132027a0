// The Windows API as the Windows host's own files include it: without the
// min/max macros, and without the MessageBox macro, which would rename the
// platform's operation of that name.
#ifndef KORVAN_PLATFORM_WINDOWS_WINDOWS_API_H_
#define KORVAN_PLATFORM_WINDOWS_WINDOWS_API_H_

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef MessageBox

#endif  // KORVAN_PLATFORM_WINDOWS_WINDOWS_API_H_
