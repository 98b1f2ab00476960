# Cross build for 32-bit Windows with mingw-w64 (i686).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The posix thread model: GCC 12's win32 model has no std::mutex, which the
# raster kernel's files use. The binaries link winpthread statically.
find_program(CGM_MINGW_CXX NAMES i686-w64-mingw32-g++-posix i686-w64-mingw32-g++ REQUIRED)
find_program(CGM_MINGW_CC NAMES i686-w64-mingw32-gcc-posix i686-w64-mingw32-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${CGM_MINGW_CXX})
set(CMAKE_C_COMPILER ${CGM_MINGW_CC})
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
find_program(CGM_DLLTOOL NAMES i686-w64-mingw32-dlltool REQUIRED)
find_program(CGM_OBJDUMP NAMES i686-w64-mingw32-objdump)

# SSE arithmetic, as on 64-bit targets: floats are rounded the same way on
# both sides, so a saved metafile has the same bytes as the Linux build's.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
