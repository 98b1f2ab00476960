// The host's request records and its bitmap descriptor, as far as the module
// touches them. Every byte not named here belongs to the host or the raster
// kernel and is left untouched.
//
// 32-bit targets: the documented offsets. 64-bit targets: the same field order,
// each address field (and the callback's context and value, which the callback
// takes as address-sized words) widened to 8 bytes and naturally aligned; every
// 32-bit word the module does not name stays a field of its own, so the fields
// after an address move by 4 bytes. SaveRequest stays byte-packed with its
// vector address at offset 1459.
#pragma once

#include "conventions.h"
#include "vector_records.h"

FLT_CONSTANT(int32_t, FILE_FORMAT_CGM, 62);

typedef struct FileInfo {
    int32_t format;  // 0
    uint32_t hostWords0[4];
    int32_t width;         // 20
    int32_t height;        // 24
    int32_t bitsPerPixel;  // 28
    uint32_t hostWord32;
    int32_t imageSize;     // 36
    char compression[20];  // 40
    uint32_t word60;       // 60
    uint32_t word64;       // 64
    uint32_t hostWords68[2];
    uint32_t passThrough1;  // 76
    uint32_t passThrough2;  // 80
} FileInfo;

typedef struct InfoRequest {
    uint32_t hostWord0;
    int32_t file;    // 4: open for reading, owned by the host
    FileInfo* info;  // 8
    uint32_t hostWord12;
    uint32_t passThrough1;  // 16
    uint32_t passThrough2;
    uint32_t hostWords24[9];
    int32_t width;  // requested; 0 or less means the default
    int32_t height;
    int32_t sizingMode;
} InfoRequest;

// The raster kernel's bitmap descriptor: 156 bytes of 32-bit words on every
// target. The fields named are the module's; `kernel*` words are the kernel's.
typedef struct BitmapHandle {
    uint32_t kernel0[3];
    int32_t height;  // 12: number of rows
    uint32_t kernel16;
    int32_t bytesPerRow;  // 20
    uint32_t kernel24[6];
    uint32_t hostWord48;  // 48
    uint32_t kernel52[4];
    uint32_t passThrough1;  // 68
    uint32_t passThrough2;  // 72
    uint32_t kernel76[20];
} BitmapHandle;

// Called once per delivered row. Flags: ROW_ALWAYS on every call, ROW_FIRST on
// the first, ROW_LAST on the last.
typedef int32_t(FLT_CALL* LoadRowCallback)(uintptr_t context, BitmapHandle* bitmap, void* row, int32_t flags,
                                           int32_t rowNumber, int32_t rows, uintptr_t value);
FLT_CONSTANT(int32_t, ROW_ALWAYS, 3);
FLT_CONSTANT(int32_t, ROW_FIRST, 4);
FLT_CONSTANT(int32_t, ROW_LAST, 8);

typedef struct LoadRequest {
    const char* fileName;      // 0
    BitmapHandle* bitmap;      // 4: null loads a vector
    LoadRowCallback callback;  // 8
    uintptr_t callbackValue;   // 12
    uint32_t hostWord16;
    uint32_t passThrough1;  // 20: copied to the host bitmap
    uint32_t passThrough2;  // 24
    uint32_t hostWords28[15];
    uintptr_t callbackContext;  // 88
    uint32_t hostWords92[4];
    int32_t width;         // 108: raster load only
    int32_t height;        // 112
    int32_t sizingMode;    // 116
    VectorHandle* vector;  // 120: receives a vector load
} LoadRequest;

#pragma pack(push, 1)
typedef struct SaveRequest {
    const char* fileName;  // 0
    unsigned char hostBytes[1459 - sizeof(const char*)];
    RecordAddress vector;  // 1459: the VectorHandle to save, or null
} SaveRequest;
#pragma pack(pop)

// The saved vector's address, which need not be aligned (C: memcpy).
#if defined(__cplusplus)
inline const VectorHandle* savedVector(const SaveRequest& request)
{
    return reinterpret_cast<const VectorHandle*>(loadAddress(request.vector));
}

inline void setSavedVector(SaveRequest& request, const VectorHandle* vector)
{
    storeAddress(request.vector, reinterpret_cast<const char*>(vector));
}
#endif

FLT_CHECK_LAYOUT(sizeof(FileInfo) == 84);
FLT_CHECK_LAYOUT(offsetof(FileInfo, width) == 20 && offsetof(FileInfo, height) == 24);
FLT_CHECK_LAYOUT(offsetof(FileInfo, bitsPerPixel) == 28 && offsetof(FileInfo, imageSize) == 36);
FLT_CHECK_LAYOUT(offsetof(FileInfo, compression) == 40 && offsetof(FileInfo, word60) == 60);
FLT_CHECK_LAYOUT(offsetof(FileInfo, word64) == 64);
FLT_CHECK_LAYOUT(offsetof(FileInfo, passThrough1) == 76 && offsetof(FileInfo, passThrough2) == 80);

FLT_CHECK_LAYOUT(offsetof(InfoRequest, file) == 4 && offsetof(InfoRequest, info) == 8);
FLT_CHECK_LAYOUT(sizeof(BitmapHandle) == 156);
FLT_CHECK_LAYOUT(offsetof(BitmapHandle, height) == 12 && offsetof(BitmapHandle, bytesPerRow) == 20);
FLT_CHECK_LAYOUT(offsetof(BitmapHandle, hostWord48) == 48);
FLT_CHECK_LAYOUT(offsetof(BitmapHandle, passThrough1) == 68);
FLT_CHECK_LAYOUT(offsetof(BitmapHandle, passThrough2) == 72);
FLT_CHECK_LAYOUT(offsetof(SaveRequest, vector) == 1459);

#if UINTPTR_MAX == 0xFFFFFFFFu
FLT_CHECK_LAYOUT(offsetof(InfoRequest, passThrough1) == 16 && offsetof(InfoRequest, passThrough2) == 20);
FLT_CHECK_LAYOUT(offsetof(InfoRequest, width) == 60 && offsetof(InfoRequest, height) == 64);
FLT_CHECK_LAYOUT(offsetof(InfoRequest, sizingMode) == 68);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, bitmap) == 4 && offsetof(LoadRequest, callback) == 8);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, callbackValue) == 12);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, passThrough1) == 20 && offsetof(LoadRequest, passThrough2) == 24);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, callbackContext) == 88);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, width) == 108 && offsetof(LoadRequest, height) == 112);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, sizingMode) == 116 && offsetof(LoadRequest, vector) == 120);
FLT_CHECK_LAYOUT(sizeof(SaveRequest) == 1463);
#else
// 64-bit layout.
FLT_CHECK_LAYOUT(offsetof(InfoRequest, passThrough1) == 20 && offsetof(InfoRequest, passThrough2) == 24);
FLT_CHECK_LAYOUT(offsetof(InfoRequest, width) == 64 && offsetof(InfoRequest, height) == 68);
FLT_CHECK_LAYOUT(offsetof(InfoRequest, sizingMode) == 72);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, bitmap) == 8 && offsetof(LoadRequest, callback) == 16);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, callbackValue) == 24);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, passThrough1) == 36 && offsetof(LoadRequest, passThrough2) == 40);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, callbackContext) == 104);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, width) == 128 && offsetof(LoadRequest, height) == 132);
FLT_CHECK_LAYOUT(offsetof(LoadRequest, sizingMode) == 136 && offsetof(LoadRequest, vector) == 144);
FLT_CHECK_LAYOUT(sizeof(SaveRequest) == 1467);
#endif
