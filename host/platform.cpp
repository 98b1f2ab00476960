#include "host/platform.h"

#if !defined(_WIN32)

#include <cstring>

// Same contracts as the Windows functions: a null argument fails softly.
char* lstrcpyA(char* destination, const char* source)
{
    if (destination == nullptr || source == nullptr)
        return nullptr;
    return std::strcpy(destination, source);
}

int lstrlenA(const char* text)
{
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

int CopyRect(Rect* destination, const Rect* source)
{
    if (destination == nullptr || source == nullptr)
        return 0;
    *destination = *source;
    return 1;
}

#endif
