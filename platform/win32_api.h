#ifndef QUILLMARK_PLATFORM_WIN32_API_H_
#define QUILLMARK_PLATFORM_WIN32_API_H_

// <windows.h> as the Windows platform files take it: without the min and max
// macros and the rarely used parts of the API.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#endif  // QUILLMARK_PLATFORM_WIN32_API_H_
