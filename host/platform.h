// Platform layer of the module: the few Windows functions it uses, taken from
// the system on Windows and the module's own elsewhere (host/platform.cpp).
#pragma once

#include <cstdint>

#include "host/conventions.h"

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
char* lstrcpyA(char* destination, const char* source);
int lstrlenA(const char* text);
int CopyRect(Rect* destination, const Rect* source);
#endif
