// Platform layer of the module: the calling convention of every export and kernel
// operation, and the few Windows functions the module uses.
#pragma once

#include <cstdint>

// Exports, kernel operations and the host's row callback use the Windows
// convention (__stdcall) on 32-bit Windows and the platform default elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define FLT_CALL __stdcall
#else
#define FLT_CALL
#endif

#if defined(_WIN32)
#define FLT_EXPORT extern "C" __declspec(dllexport)
#else
#define FLT_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// A Windows RECT: left, top, right, bottom.
struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(Rect) == 16);

#if defined(_WIN32)
// Taken from KERNEL32 and USER32.
extern "C" __declspec(dllimport) char* __stdcall lstrcpyA(char* destination, const char* source);
extern "C" __declspec(dllimport) int __stdcall lstrlenA(const char* text);
// Declared with the system's RECT so that code which also includes <windows.h>
// sees the same declaration; the overload takes the module's Rect.
struct tagRECT;
extern "C" __declspec(dllimport) int __stdcall CopyRect(tagRECT* destination, const tagRECT* source);
inline int CopyRect(Rect* destination, const Rect* source)
{
    return CopyRect(reinterpret_cast<tagRECT*>(destination), reinterpret_cast<const tagRECT*>(source));
}
#else
// The module's own equivalents on other systems (host/platform.cpp).
char* lstrcpyA(char* destination, const char* source);
int lstrlenA(const char* text);
int CopyRect(Rect* destination, const Rect* source);
#endif
