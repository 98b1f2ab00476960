// Records exchanged with the host's vector kernel: the vector object, the pen,
// brush and font descriptors, the add-object records and the stored items.
//
// Every record has the documented byte layout on 32-bit targets. On 64-bit
// targets the one address field of the text records keeps its offset and takes
// 8 bytes; it is read and written with memcpy because it need not be aligned.
#pragma once

#include "conventions.h"

// Red in bits 0-7, green in 8-15, blue in 16-23, 0 in the top byte.
typedef uint32_t PackedRgb;

#if defined(__cplusplus)
constexpr PackedRgb packRgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<PackedRgb>(red) | static_cast<PackedRgb>(green) << 8 |
           static_cast<PackedRgb>(blue) << 16;
}
constexpr uint8_t redOf(PackedRgb colour)
{
    return static_cast<uint8_t>(colour);
}
constexpr uint8_t greenOf(PackedRgb colour)
{
    return static_cast<uint8_t>(colour >> 8);
}
constexpr uint8_t blueOf(PackedRgb colour)
{
    return static_cast<uint8_t>(colour >> 16);
}
#endif

typedef struct VectorPoint {
    float x;
    float y;
    float z;
    uint32_t tag;  // not interpreted by the module
} VectorPoint;

// One array of the vector object. Only `count` is the module's to read; the
// other words belong to the vector kernel.
typedef struct VectorArray {
    FLT_ALIGN8 uint32_t kernelWord;
    int32_t count;
    uint64_t kernelData[2];
} VectorArray;

typedef struct VectorHandle {
    FLT_ALIGN8 uint32_t kernelHead[3];
    VectorPoint extentMin;  // 0x0C
    VectorPoint extentMax;  // 0x1C
    uint32_t kernelWords[4];
    int32_t readerWord;   // 0x3C, set to 1 by the reader after vkInit
    VectorArray objects;  // 0x40
    VectorArray points;   // 0x58
    VectorArray pens;     // 0x70
    VectorArray fonts;    // 0x88
    VectorArray brushes;  // 0xA0
    Rect viewport;        // 0xB8
    uint32_t kernelMiddle[6];
    PackedRgb background;  // 0xE0
    uint32_t kernelTail[7];
} VectorHandle;

// Windows GDI logical records, as the descriptors carry them.
typedef struct LogPen {
    uint32_t style;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    int32_t width;   // x of the width POINT
    int32_t widthY;  // y of the width POINT
    PackedRgb colour;
} LogPen;

typedef struct LogBrush {
    uint32_t style;  // 0 solid, 1 hollow, 2 hatched
    PackedRgb colour;
    int32_t hatch;  // 0 horizontal, 1 vertical, 2 falling, 3 rising, 4 cross, 5 diagonal cross
} LogBrush;

typedef struct LogFont {
    int32_t height;
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[32];
} LogFont;

FLT_CONSTANT(uint32_t, PEN_SOLID, 0);
FLT_CONSTANT(uint32_t, PEN_DASH, 1);
FLT_CONSTANT(uint32_t, PEN_DOT, 2);
FLT_CONSTANT(uint32_t, PEN_DASH_DOT, 3);
FLT_CONSTANT(uint32_t, PEN_DASH_DOT_DOT, 4);
FLT_CONSTANT(uint32_t, PEN_NULL, 5);  // draws nothing
FLT_CONSTANT(uint32_t, BRUSH_SOLID, 0);
FLT_CONSTANT(uint32_t, BRUSH_HOLLOW, 1);
FLT_CONSTANT(uint32_t, BRUSH_HATCHED, 2);
FLT_CONSTANT(int32_t, HATCH_HORIZONTAL, 0);
FLT_CONSTANT(int32_t, HATCH_VERTICAL, 1);
FLT_CONSTANT(int32_t, HATCH_FALLING, 2);
FLT_CONSTANT(int32_t, HATCH_RISING, 3);
FLT_CONSTANT(int32_t, HATCH_CROSS, 4);
FLT_CONSTANT(int32_t, HATCH_DIAGONAL_CROSS, 5);

// Pen, brush and font descriptors; the vector's pen and brush items have the
// same layout.
typedef struct PenDescriptor {
    uint32_t size;  // 24
    uint32_t one;   // 1
    LogPen pen;
} PenDescriptor;

typedef struct BrushDescriptor {
    uint32_t size;  // 20
    uint32_t one;   // 1
    LogBrush brush;
} BrushDescriptor;

typedef struct FontDescriptor {
    uint32_t size;  // 68
    uint32_t one;   // 1
    LogFont font;
} FontDescriptor;

FLT_CONSTANT(uint32_t, OBJECT_LINE, 0);
FLT_CONSTANT(uint32_t, OBJECT_TEXT, 1);
FLT_CONSTANT(uint32_t, OBJECT_POLYGON, 2);
FLT_CONSTANT(uint32_t, OBJECT_ELLIPSE, 3);

// The first 16 bytes of every add record and every stored object item.
typedef struct ObjectHeader {
    uint32_t size;
    uint32_t type;  // OBJECT_LINE .. OBJECT_ELLIPSE
    uint32_t zero1;
    uint32_t zero2;
} ObjectHeader;

// An address carried inside a record, where it need not be aligned.
typedef struct RecordAddress {
    unsigned char bytes[sizeof(void*)];
} RecordAddress;

// C++ reads and writes it with these; C does the same memcpy.
#if defined(__cplusplus)
inline const char* loadAddress(const RecordAddress& field)
{
    const char* address;
    std::memcpy(&address, field.bytes, sizeof address);
    return address;
}

inline void storeAddress(RecordAddress& field, const char* address)
{
    std::memcpy(field.bytes, &address, sizeof address);
}
#endif

// Add records.
typedef struct LineObject {
    ObjectHeader header;
    VectorPoint a;
    VectorPoint b;
    int32_t pen;
} LineObject;

typedef struct PolygonObject {
    ObjectHeader header;
    VectorPoint corners[4];
    int32_t pen;
    int32_t brush;
} PolygonObject;

typedef struct EllipseObject {
    ObjectHeader header;
    VectorPoint centre;
    VectorPoint start;
    VectorPoint end;
    int32_t fullFigure;  // 1 whole figure, 0 arc from start to end
    float radiusX;
    float radiusY;
    uint32_t word76;
    uint32_t word80;
    int32_t pen;
    int32_t brush;
} EllipseObject;

typedef struct TextObject {
    ObjectHeader header;
    VectorPoint position;
    PackedRgb colour;
    uint32_t word36;
    int32_t font;
    float width;
    float height;
    uint32_t word52;
    uint32_t word56;
    uint32_t word60;
    RecordAddress text;  // NUL-terminated single-byte text
} TextObject;

// Stored object items: the add records with each point replaced by its index
// in the vector's point array.
typedef struct LineItem {
    ObjectHeader header;
    uint32_t a;
    uint32_t b;
    int32_t pen;
} LineItem;

typedef struct PolygonItem {
    ObjectHeader header;
    uint32_t corners[4];
    int32_t pen;
    int32_t brush;
} PolygonItem;

typedef struct EllipseItem {
    ObjectHeader header;
    uint32_t centre;
    uint32_t start;
    uint32_t end;
    int32_t fullFigure;
    float radiusX;
    float radiusY;
    uint32_t word76;
    uint32_t word80;
    int32_t pen;
    int32_t brush;
} EllipseItem;

typedef struct TextItem {
    ObjectHeader header;
    uint32_t position;
    PackedRgb colour;
    uint32_t word36;
    int32_t font;
    float width;
    float height;
    uint32_t word52;
    uint32_t word56;
    uint32_t word60;
    RecordAddress text;
} TextItem;

// Layout checks. Offsets are the same on every target, except that the text
// address widens on 64-bit targets and with it the size of the text records.
FLT_CHECK_LAYOUT(sizeof(VectorPoint) == 16);
FLT_CHECK_LAYOUT(sizeof(VectorArray) == 24 && FLT_ALIGNOF(VectorArray) == 8);
FLT_CHECK_LAYOUT(offsetof(VectorArray, count) == 4);
FLT_CHECK_LAYOUT(sizeof(VectorHandle) == 256 && FLT_ALIGNOF(VectorHandle) == 8);
FLT_CHECK_LAYOUT(offsetof(VectorHandle, extentMin) == 0x0C);
FLT_CHECK_LAYOUT(offsetof(VectorHandle, extentMax) == 0x1C);
FLT_CHECK_LAYOUT(offsetof(VectorHandle, readerWord) == 0x3C);
FLT_CHECK_LAYOUT(offsetof(VectorHandle, objects) == 0x40);
FLT_CHECK_LAYOUT(offsetof(VectorHandle, points) == 0x58);
FLT_CHECK_LAYOUT(offsetof(VectorHandle, pens) == 0x70);
FLT_CHECK_LAYOUT(offsetof(VectorHandle, fonts) == 0x88);
FLT_CHECK_LAYOUT(offsetof(VectorHandle, brushes) == 0xA0);
FLT_CHECK_LAYOUT(offsetof(VectorHandle, viewport) == 0xB8);
FLT_CHECK_LAYOUT(offsetof(VectorHandle, background) == 0xE0);

FLT_CHECK_LAYOUT(sizeof(LogPen) == 16 && sizeof(LogBrush) == 12 && sizeof(LogFont) == 60);
FLT_CHECK_LAYOUT(sizeof(PenDescriptor) == 24);
FLT_CHECK_LAYOUT(offsetof(PenDescriptor, pen) + offsetof(LogPen, style) == 8);
FLT_CHECK_LAYOUT(offsetof(PenDescriptor, pen) + offsetof(LogPen, width) == 12);
FLT_CHECK_LAYOUT(offsetof(PenDescriptor, pen) + offsetof(LogPen, colour) == 20);
FLT_CHECK_LAYOUT(sizeof(BrushDescriptor) == 20);
FLT_CHECK_LAYOUT(offsetof(BrushDescriptor, brush) + offsetof(LogBrush, colour) == 12);
FLT_CHECK_LAYOUT(offsetof(BrushDescriptor, brush) + offsetof(LogBrush, hatch) == 16);
FLT_CHECK_LAYOUT(sizeof(FontDescriptor) == 68);
FLT_CHECK_LAYOUT(offsetof(FontDescriptor, font) + offsetof(LogFont, italic) == 28);
FLT_CHECK_LAYOUT(offsetof(FontDescriptor, font) + offsetof(LogFont, faceName) == 36);

FLT_CHECK_LAYOUT(sizeof(ObjectHeader) == 16);
FLT_CHECK_LAYOUT(sizeof(LineObject) == 52);
FLT_CHECK_LAYOUT(offsetof(LineObject, a) == 16 && offsetof(LineObject, b) == 32);
FLT_CHECK_LAYOUT(offsetof(LineObject, pen) == 48);
FLT_CHECK_LAYOUT(sizeof(PolygonObject) == 88);
FLT_CHECK_LAYOUT(offsetof(PolygonObject, pen) == 80 && offsetof(PolygonObject, brush) == 84);
FLT_CHECK_LAYOUT(sizeof(EllipseObject) == 92);
FLT_CHECK_LAYOUT(offsetof(EllipseObject, start) == 32 && offsetof(EllipseObject, end) == 48);
FLT_CHECK_LAYOUT(offsetof(EllipseObject, fullFigure) == 64 && offsetof(EllipseObject, radiusX) == 68);
FLT_CHECK_LAYOUT(offsetof(EllipseObject, radiusY) == 72 && offsetof(EllipseObject, word76) == 76);
FLT_CHECK_LAYOUT(offsetof(EllipseObject, pen) == 84 && offsetof(EllipseObject, brush) == 88);
FLT_CHECK_LAYOUT(sizeof(TextObject) == 64 + sizeof(void*));
FLT_CHECK_LAYOUT(offsetof(TextObject, colour) == 32 && offsetof(TextObject, font) == 40);
FLT_CHECK_LAYOUT(offsetof(TextObject, width) == 44 && offsetof(TextObject, height) == 48);
FLT_CHECK_LAYOUT(offsetof(TextObject, text) == 64);

FLT_CHECK_LAYOUT(sizeof(LineItem) == 28 && offsetof(LineItem, pen) == 24);
FLT_CHECK_LAYOUT(sizeof(PolygonItem) == 40);
FLT_CHECK_LAYOUT(offsetof(PolygonItem, pen) == 32 && offsetof(PolygonItem, brush) == 36);
FLT_CHECK_LAYOUT(sizeof(EllipseItem) == 56);
FLT_CHECK_LAYOUT(offsetof(EllipseItem, fullFigure) == 28 && offsetof(EllipseItem, radiusX) == 32);
FLT_CHECK_LAYOUT(offsetof(EllipseItem, radiusY) == 36);
FLT_CHECK_LAYOUT(offsetof(EllipseItem, pen) == 48 && offsetof(EllipseItem, brush) == 52);
FLT_CHECK_LAYOUT(sizeof(TextItem) == 52 + sizeof(void*));
FLT_CHECK_LAYOUT(offsetof(TextItem, colour) == 20 && offsetof(TextItem, font) == 28);
FLT_CHECK_LAYOUT(offsetof(TextItem, width) == 32 && offsetof(TextItem, height) == 36);
FLT_CHECK_LAYOUT(offsetof(TextItem, text) == 52);

// The remaining documented offsets.
FLT_CHECK_LAYOUT(offsetof(VectorPoint, x) == 0 && offsetof(VectorPoint, y) == 4);
FLT_CHECK_LAYOUT(offsetof(VectorPoint, z) == 8 && offsetof(VectorPoint, tag) == 12);
FLT_CHECK_LAYOUT(offsetof(PenDescriptor, size) == 0 && offsetof(PenDescriptor, one) == 4);
FLT_CHECK_LAYOUT(offsetof(PenDescriptor, pen) + offsetof(LogPen, widthY) == 16);
FLT_CHECK_LAYOUT(offsetof(BrushDescriptor, brush) + offsetof(LogBrush, style) == 8);
FLT_CHECK_LAYOUT(offsetof(FontDescriptor, font) == 8);
FLT_CHECK_LAYOUT(offsetof(ObjectHeader, size) == 0 && offsetof(ObjectHeader, type) == 4);
FLT_CHECK_LAYOUT(offsetof(ObjectHeader, zero1) == 8 && offsetof(ObjectHeader, zero2) == 12);
FLT_CHECK_LAYOUT(offsetof(PolygonObject, corners) == 16 && offsetof(EllipseObject, centre) == 16);
FLT_CHECK_LAYOUT(offsetof(EllipseObject, word80) == 80);
FLT_CHECK_LAYOUT(offsetof(TextObject, position) == 16 && offsetof(TextObject, word36) == 36);
FLT_CHECK_LAYOUT(offsetof(TextObject, word52) == 52 && offsetof(TextObject, word56) == 56);
FLT_CHECK_LAYOUT(offsetof(TextObject, word60) == 60);
FLT_CHECK_LAYOUT(offsetof(LineItem, a) == 16 && offsetof(LineItem, b) == 20);
FLT_CHECK_LAYOUT(offsetof(PolygonItem, corners) == 16);
FLT_CHECK_LAYOUT(offsetof(EllipseItem, centre) == 16 && offsetof(EllipseItem, start) == 20);
FLT_CHECK_LAYOUT(offsetof(EllipseItem, end) == 24);
FLT_CHECK_LAYOUT(offsetof(TextItem, position) == 16 && offsetof(TextItem, word36) == 24);
FLT_CHECK_LAYOUT(offsetof(TextItem, word52) == 40 && offsetof(TextItem, word56) == 44);
FLT_CHECK_LAYOUT(offsetof(TextItem, word60) == 48);
