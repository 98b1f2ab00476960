// cgmhost: a test host of the filter. On Windows it loads cgmfilter.dll and the
// reference kernels with LoadLibrary and takes every export by ordinal, as the
// host toolkit does; built for Linux it calls the same functions linked in.
// Both write the same canonical report of what the filter did, so that
// scripts/test-windows.sh can hold the DLL under Wine against the native build.
//
//   cgmhost run OUTDIR FILE...
//       Builds two metafiles from vectors made with the vector kernel, then for
//       them and every FILE: fltInfo, a vector load (dumped), fltSave of the
//       loaded vector and a raster load. Writes OUTDIR/report.txt, and for each
//       file OUTDIR/<key>.ppm (the delivered rows) and OUTDIR/<key>.saved.cgm.
//       Every check also has a verdict: the result codes of the refused loads
//       and saves, the FileInfo words, the row flags, order and count, the
//       pass-through words, and saved files that read back. Exit status 1 when
//       any check failed (each failure printed on standard error).
//   cgmhost compare A.ppm B.ppm
//       Exit status 0 when the two pictures are alike within what separates an
//       anti-aliased render from an aliased one.
#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/host_records.h"
#include "host/raster_kernel.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "host/vector_records.h"

#if !defined(_WIN32)
#include "filter/cgmfilter.h"
#include "filter/dll_entry.h"
#endif

namespace {

// The exports the host uses, however they were found.
struct Api {
    // The calling convention is part of each pointer type, so a call through it matches the way
    // the DLL's functions take their arguments. On Windows takeOrdinal casts a bare address to
    // these types, so nothing checks that a signature written here agrees with the export;
    // changing one means changing the other by hand.
    int32_t(FLT_CALL* dllMain)(void*, uint32_t, void*);
    int32_t(FLT_CALL* info)(InfoRequest*);
    int32_t(FLT_CALL* load)(LoadRequest*);
    int32_t(FLT_CALL* save)(SaveRequest*);
    int32_t(FLT_CALL* open)(const char*, int32_t, int32_t);
    int32_t(FLT_CALL* close)(int32_t);
    // vectorInit and vectorFree have the same type, so exchanging them in either bindApi would
    // still compile.
    int32_t(FLT_CALL* vectorInit)(VectorHandle*);
    int32_t(FLT_CALL* vectorFree)(VectorHandle*);
    void*(FLT_CALL* getItem)(const void*, int32_t);
    int32_t(FLT_CALL* addPen)(VectorHandle*, const PenDescriptor*);
    int32_t(FLT_CALL* addFont)(VectorHandle*, const FontDescriptor*);
    int32_t(FLT_CALL* addBrush)(VectorHandle*, const BrushDescriptor*);
    int32_t(FLT_CALL* addLine)(VectorHandle*, const LineObject*);
    int32_t(FLT_CALL* addText)(VectorHandle*, const TextObject*);
    int32_t(FLT_CALL* addPolygon)(VectorHandle*, const PolygonObject*);
    int32_t(FLT_CALL* addEllipse)(VectorHandle*, const EllipseObject*);
};

// Failed checks; any of them fails the run.
std::vector<std::string> faults;

// Records the failure and returns, so one run can collect many of them; run prints the list at its
// end and turns it into the exit status. The text is cut at 511 characters, and arguments follow
// printf rules, so a std::string has to be passed as c_str().
void fault(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    faults.emplace_back(text);
}

// A result code that must be the one the contract names.
void expectResult(int32_t got, int32_t want, const char* what, const std::string& path)
{
    // A mismatch is only noted: the caller goes on, and has to test the result itself where later
    // steps depend on it.
    if (got != want)
        fault("%s (%s) returned %d, expected %d", what, path.c_str(), got, want);
}

#if defined(_WIN32)

// Function is deduced from the Api member passed in, which lets one template fill pointers of
// every signature. A missing export is recorded and leaves a null pointer in the member; the false
// result is what keeps run from ever calling through it.
template <typename Function>
bool takeOrdinal(HMODULE module, const char* moduleName, int ordinal, Function& function)
{
    const FARPROC address = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
    if (address == nullptr)
        fault("%s has no export at ordinal %d", moduleName, ordinal);
    // The cast goes through void (*)() as a neutral function pointer type between FARPROC and the
    // real signature.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
    return address != nullptr;
}

// The filter's exports answer by name at the ordinals a host uses.
void checkExportName(HMODULE module, const char* name, int ordinal)
{
    // When both lookups fail the two nulls compare equal and nothing is recorded here; takeOrdinal
    // then reports the absent ordinal, as bindApi looks up the same four numbers with it.
    if (GetProcAddress(module, name) != GetProcAddress(module, MAKEINTRESOURCEA(ordinal)))
        fault("cgmfilter.dll: %s is not the export at ordinal %d", name, ordinal);
}

// Gives true only when every pointer was found. The filter's module is kept loaded for the rest of
// the run, because api holds addresses inside it and inside the kernels it brought in.
bool bindApi(Api& api)
{
    // The filter first: loading it must find both kernels through its imports.
    HMODULE filter = LoadLibraryA("cgmfilter.dll");
    if (filter == nullptr) {
        fault("LoadLibrary(cgmfilter.dll) failed with error %lu", GetLastError());
        return false;
    }
    // GetModuleHandleA finds only modules that are already in the process. Using LoadLibraryA here
    // would load a kernel that the filter failed to import, and so hide the very failure this
    // tests.
    HMODULE raster = GetModuleHandleA("rasterkernel.dll");
    HMODULE vector = GetModuleHandleA("vectorkernel.dll");
    if (raster == nullptr || vector == nullptr) {
        fault("loading cgmfilter.dll did not load both kernels");
        return false;
    }
    checkExportName(filter, "DllMain", 1);
    checkExportName(filter, "fltInfo", 100);
    checkExportName(filter, "fltLoad", 101);
    checkExportName(filter, "fltSave", 102);
    bool bound = takeOrdinal(filter, "cgmfilter.dll", 1, api.dllMain);
    // The &= operator does not short-circuit as && would, so the remaining ordinals are still
    // looked up after a miss and one run lists all that are absent.
    bound &= takeOrdinal(filter, "cgmfilter.dll", 100, api.info);
    bound &= takeOrdinal(filter, "cgmfilter.dll", 101, api.load);
    bound &= takeOrdinal(filter, "cgmfilter.dll", 102, api.save);
    bound &= takeOrdinal(raster, "rasterkernel.dll", 189, api.open);
    bound &= takeOrdinal(raster, "rasterkernel.dll", 188, api.close);
    bound &= takeOrdinal(vector, "vectorkernel.dll", 100, api.vectorInit);
    bound &= takeOrdinal(vector, "vectorkernel.dll", 101, api.vectorFree);
    bound &= takeOrdinal(vector, "vectorkernel.dll", 204, api.getItem);
    bound &= takeOrdinal(vector, "vectorkernel.dll", 239, api.addPen);
    bound &= takeOrdinal(vector, "vectorkernel.dll", 240, api.addFont);
    bound &= takeOrdinal(vector, "vectorkernel.dll", 241, api.addBrush);
    bound &= takeOrdinal(vector, "vectorkernel.dll", 242, api.addLine);
    bound &= takeOrdinal(vector, "vectorkernel.dll", 243, api.addText);
    bound &= takeOrdinal(vector, "vectorkernel.dll", 244, api.addPolygon);
    bound &= takeOrdinal(vector, "vectorkernel.dll", 245, api.addEllipse);
    return bound;
}

// Wine maps the Unix root to drive Z:, so a Unix path names the same file there.
std::string hostPath(const std::string& path)
{
    // "/tmp/out" becomes "Z:\tmp\out". A relative or empty path is returned as it is, with its
    // slashes kept; run looks for a backslash in the result to choose the separator it appends.
    if (path.empty() || path[0] != '/')
        return path;
    std::string windows = "Z:" + path;
    for (char& c : windows)
        c = c == '/' ? '\\' : c;
    return windows;
}

#else

bool bindApi(Api& api)
{
    // The initialisers are matched to the members by position, so this list has to keep the order
    // in which Api declares them.
    api = Api{DllMain,   fltInfo,  fltLoad,   fltSave,    rkOpen,    rkClose,   vkInit,       vkFree,
              vkGetItem, vkAddPen, vkAddFont, vkAddBrush, vkAddLine, vkAddText, vkAddPolygon, vkAddEllipse};
    return true;
}

std::string hostPath(const std::string& path)
{
    return path;
}

#endif

// The report: plain lines, identical on every platform for the same filter behaviour.
struct Report {
    // Borrowed: run opens the file before the first line is written and closes it after the last.
    // line does not test for null.
    std::FILE* file = nullptr;

    // Adds the newline itself, so formats are passed without one. What is printed must not vary
    // with the platform: no addresses, no full paths and no record sizes that depend on the width
    // of a pointer.
    void line(const char* format, ...)
    {
        va_list arguments;
        va_start(arguments, format);
        std::vfprintf(file, format, arguments);
        va_end(arguments);
        std::fputc('\n', file);
    }
};

std::string number(float value)
{
    char text[32];
    // Nine significant digits are enough to tell any two floats apart, so a difference in the last
    // bit shows in the report: 0.1f prints as 0.100000001. With the default six digits, two builds
    // could differ and still print alike.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Makes any byte string fit on one report line in plain ASCII. A null pointer gives (null) without
// quotes, which keeps it distinct from an empty string, printed as a pair of quotes.
std::string quoted(const char* text)
{
    if (text == nullptr)
        return "(null)";
    std::string out = "\"";
    // The bytes are read as unsigned. Where plain char is signed, 0xE9 would reach %02x as a
    // negative int and print as ffffffe9; read this way it gives \xe9, which fits the small
    // buffer.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        if (*c >= 0x20 && *c < 0x7F && *c != '"' && *c != '\\') {
            out += static_cast<char>(*c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", *c);
            out += escape;
        }
    }
    return out + "\"";
}

template <typename Item>
const Item* itemAt(const Api& api, const VectorArray& array, uint32_t index)
{
    // Items store their point indexes unsigned while getItem takes a signed one. A value above
    // INT32_MAX would turn negative in the cast, so it is answered as "no such item" without
    // calling the kernel.
    if (index > INT32_MAX)
        return nullptr;
    return static_cast<const Item*>(api.getItem(&array, static_cast<int32_t>(index)));
}

std::string pointText(const Api& api, const VectorHandle& vector, uint32_t index)
{
    // A point that cannot be read becomes text in the report and not a fault, so a bad index shows
    // up as a difference between two reports while the rest of the object is still dumped.
    const auto* point = itemAt<VectorPoint>(api, vector.points, index);
    if (point == nullptr)
        return "(no point " + std::to_string(index) + ")";
    return "(" + number(point->x) + "," + number(point->y) + "," + number(point->z) + ")";
}

std::string pointText(const VectorPoint& point)
{
    return "(" + number(point.x) + "," + number(point.y) + "," + number(point.z) + ")";
}

// Prints each table in index order, because the objects refer to pens, brushes and fonts by those
// indexes. An unreadable entry is a fault but does not end the loop, so later entries keep their
// own numbers.
void dumpDescriptors(Report& report, const Api& api, const VectorHandle& vector)
{
    for (int32_t i = 0; i < vector.pens.count; ++i) {
        const auto* pen = itemAt<PenDescriptor>(api, vector.pens, static_cast<uint32_t>(i));
        if (pen == nullptr) {
            fault("pen %d of %d cannot be read", i, vector.pens.count);
            continue;
        }
        report.line("  pen %d: size=%u one=%u style=%u width=%d,%d colour=%06x", i, pen->size, pen->one,
                    pen->pen.style, pen->pen.width, pen->pen.widthY, pen->pen.colour);
    }
    for (int32_t i = 0; i < vector.brushes.count; ++i) {
        const auto* brush = itemAt<BrushDescriptor>(api, vector.brushes, static_cast<uint32_t>(i));
        if (brush == nullptr) {
            fault("brush %d of %d cannot be read", i, vector.brushes.count);
            continue;
        }
        report.line("  brush %d: size=%u one=%u style=%u colour=%06x hatch=%d", i, brush->size, brush->one,
                    brush->brush.style, brush->brush.colour, brush->brush.hatch);
    }
    for (int32_t i = 0; i < vector.fonts.count; ++i) {
        const auto* font = itemAt<FontDescriptor>(api, vector.fonts, static_cast<uint32_t>(i));
        if (font == nullptr) {
            fault("font %d of %d cannot be read", i, vector.fonts.count);
            continue;
        }
        const LogFont& f = font->font;
        // One byte longer than the field and zeroed first, so a face name that fills the whole
        // field still ends in a zero when quoted walks over it.
        char face[sizeof f.faceName + 1] = {};
        std::memcpy(face, f.faceName, sizeof f.faceName);
        report.line(
            "  font %d: size=%u height=%d width=%d escapement=%d orientation=%d weight=%d "
            "italic=%u underline=%u strike=%u charset=%u precision=%u,%u quality=%u "
            "family=%u face=%s",
            i, font->size, f.height, f.width, f.escapement, f.orientation, f.weight, f.italic, f.underline,
            f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily,
            quoted(face).c_str());
    }
}

// The stored items are not the records handed to the add functions: a LineObject carries its two
// points, while a LineItem holds indexes into vector.points. Each case therefore casts the header
// to the Item type and resolves the points through pointText.
void dumpObject(Report& report, const Api& api, const VectorHandle& vector, int32_t index)
{
    const auto* header = static_cast<const ObjectHeader*>(api.getItem(&vector.objects, index));
    if (header == nullptr) {
        fault("object %d of %d cannot be read", index, vector.objects.count);
        return;
    }
    // The size of a text item grows with the address it holds: reported against this platform's record.
    const uint32_t expected = header->type == OBJECT_LINE      ? sizeof(LineObject)
                              : header->type == OBJECT_TEXT    ? sizeof(TextObject)
                              : header->type == OBJECT_POLYGON ? sizeof(PolygonObject)
                              : header->type == OBJECT_ELLIPSE ? sizeof(EllipseObject)
                                                               : 0;
    // A matching size prints as the word "record", since the number itself would differ between
    // builds with 32-bit and 64-bit addresses. Any other size is printed as a number, and so is
    // the size of an unknown type, whose expected size is 0 here.
    const std::string size = header->size == expected ? "record" : std::to_string(header->size);
    const std::string head = "  object " + std::to_string(index) + ": size=" + size +
                             " zero=" + std::to_string(header->zero1) + "," + std::to_string(header->zero2);
    switch (header->type) {
        case OBJECT_LINE: {
            const auto* line = reinterpret_cast<const LineItem*>(header);
            report.line("%s line %s %s pen=%d", head.c_str(), pointText(api, vector, line->a).c_str(),
                        pointText(api, vector, line->b).c_str(), line->pen);
            break;
        }
        case OBJECT_POLYGON: {
            const auto* polygon = reinterpret_cast<const PolygonItem*>(header);
            std::string corners;
            for (uint32_t corner : polygon->corners)
                corners += " " + pointText(api, vector, corner);
            report.line("%s polygon%s pen=%d brush=%d", head.c_str(), corners.c_str(), polygon->pen,
                        polygon->brush);
            break;
        }
        case OBJECT_ELLIPSE: {
            const auto* e = reinterpret_cast<const EllipseItem*>(header);
            report.line(
                "%s ellipse centre=%s start=%s end=%s full=%d radii=%s,%s words=%u,%u pen=%d "
                "brush=%d",
                head.c_str(), pointText(api, vector, e->centre).c_str(),
                pointText(api, vector, e->start).c_str(), pointText(api, vector, e->end).c_str(),
                e->fullFigure, number(e->radiusX).c_str(), number(e->radiusY).c_str(), e->word76, e->word80,
                e->pen, e->brush);
            break;
        }
        case OBJECT_TEXT: {
            const auto* t = reinterpret_cast<const TextItem*>(header);
            report.line("%s text at=%s colour=%06x word36=%u font=%d width=%s height=%s words=%u,%u,%u %s",
                        head.c_str(), pointText(api, vector, t->position).c_str(), t->colour, t->word36,
                        t->font, number(t->width).c_str(), number(t->height).c_str(), t->word52, t->word56,
                        t->word60, quoted(loadAddress(t->text)).c_str());
            break;
        }
        // An unknown type is reported by its number and does not fail the run; its body is left
        // unread because its layout is not known.
        default:
            report.line("%s type=%u", head.c_str(), header->type);
            break;
    }
}

// The counts come before the tables and the objects, so when two reports differ the first
// differing line already tells whether items are missing or only changed.
void dumpVector(Report& report, const Api& api, const VectorHandle& vector)
{
    const Rect& v = vector.viewport;
    report.line("  extent=%s-%s background=%06x viewport=%d,%d,%d,%d", pointText(vector.extentMin).c_str(),
                pointText(vector.extentMax).c_str(), vector.background, v.left, v.top, v.right, v.bottom);
    report.line("  counts: objects=%d points=%d pens=%d fonts=%d brushes=%d", vector.objects.count,
                vector.points.count, vector.pens.count, vector.fonts.count, vector.brushes.count);
    dumpDescriptors(report, api, vector);
    for (int32_t i = 0; i < vector.objects.count; ++i)
        dumpObject(report, api, vector, i);
}

// ---- fltInfo -------------------------------------------------------------

constexpr uint32_t PASS_1 = 0x12345678, PASS_2 = 0x9ABCDEF0;

// The bytes of a row of 24-bit pixels, rounded up to whole 32-bit words.
int64_t rowBytes(int32_t width)
{
    // Five pixels take 120 bits: (120 + 31) / 32 is 4 words, hence 16 bytes for 15 bytes of
    // colour. The product is taken in 64 bits so that a very large width cannot overflow.
    return (static_cast<int64_t>(width) * 24 + 31) / 32 * 4;
}

// Runs fltInfo on the file, reports it and judges the FileInfo it filled;
// its result, and on success the width and height it gave.
int32_t runInfo(Report& report, const Api& api, const std::string& path, int32_t width, int32_t height,
                int32_t mode, int32_t* gotWidth, int32_t* gotHeight)
{
    const int32_t file = api.open(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    if (file < 0) {
        fault("rkOpen(%s) failed", path.c_str());
        // The same code that a load of a missing file must return, so runFile's comparison of the
        // two results also holds for a file that cannot be opened.
        return FLT_ERR_OPEN;
    }
    FileInfo info;
    // The fill pattern serves both outcomes. After a failure the record must still equal the copy
    // taken below; after a success a word that was never set still holds 0xABABABAB and fails the
    // checks for zero further down.
    std::memset(&info, 0xAB, sizeof info);
    const FileInfo untouched = info;
    InfoRequest request{};
    request.file = file;
    request.info = &info;
    request.passThrough1 = PASS_1;
    request.passThrough2 = PASS_2;
    request.width = width;
    request.height = height;
    request.sizingMode = mode;
    const int32_t result = api.info(&request);
    // Closing succeeds only if the filter left the host's handle open, which makes this a check as
    // well as a cleanup. It comes before the result is looked at, so the file is closed on the
    // failure path too.
    if (api.close(file) != 0)
        fault("fltInfo closed the host's file or lost it (%s)", path.c_str());
    if (result != FLT_SUCCESS) {
        report.line("info %d,%d mode %d: result=%d", width, height, mode, result);
        if (std::memcmp(&info, &untouched, sizeof info) != 0)
            fault("fltInfo wrote FileInfo on failure (%s)", path.c_str());
        return result;
    }
    // The extra zero byte ends the text even when the filter fills the whole field, as strcmp and
    // quoted both need.
    char compression[sizeof info.compression + 1] = {};
    std::memcpy(compression, info.compression, sizeof info.compression);
    report.line(
        "info %d,%d mode %d: result=1 format=%d size=%dx%d bits=%d image=%d compression=%s "
        "words=%u,%u",
        width, height, mode, info.format, info.width, info.height, info.bitsPerPixel, info.imageSize,
        quoted(compression).c_str(), info.word60, info.word64);
    if (info.passThrough1 != PASS_1 || info.passThrough2 != PASS_2)
        fault("fltInfo did not pass the two values through (%s)", path.c_str());
    if (info.format != 62 || info.bitsPerPixel != 24 || std::strcmp(compression, "None") != 0 ||
        info.word60 != 0 || info.word64 != 0)
        fault("fltInfo filled format %d, %d bits, compression %s, words %u,%u (%s)", info.format,
              info.bitsPerPixel, quoted(compression).c_str(), info.word60, info.word64, path.c_str());
    // The product is computed in 64 bits, so an image size that wrapped in 32 bits would not
    // match. For 400 by 400 pixels a row takes 1200 bytes and the image 480000.
    if (info.width <= 0 || info.height <= 0 || info.imageSize != rowBytes(info.width) * info.height)
        fault("fltInfo gave %d by %d pixels in %d bytes (%s)", info.width, info.height, info.imageSize,
              path.c_str());
    // In mode 1 the requested size is kept, and a side that is zero or negative becomes 400. The
    // call with 0 and -5 in runFile must therefore give 400 by 400, while 64 by 48 would stay as
    // it is.
    if (mode == 1 && (info.width != (width > 0 ? width : 400) || info.height != (height > 0 ? height : 400)))
        fault("fltInfo in sizing mode 1 changed %d by %d to %d by %d (%s)", width, height, info.width,
              info.height, path.c_str());
    *gotWidth = info.width;
    *gotHeight = info.height;
    return FLT_SUCCESS;
}

// ---- raster load ---------------------------------------------------------

struct Delivery {
    // Address of the bitmap passed to the load, so that takeRow can tell it is handed that very
    // record and not a copy. It is valid only during the load.
    BitmapHandle* hostBitmap = nullptr;
    // Has to be set before the load: the callback is not told how long a row is, and takeRow reads
    // three bytes for each of this many pixels.
    int32_t width = 0;
    // With -1 no row matches, as row numbers count up from 0, and every callback returns success.
    int32_t stopAtRow = -1;  // row number whose callback returns stopResult
    int32_t stopResult = 1;
    // One entry for each callback, in order of arrival. Its size is thus both the number of rows
    // delivered and the row number expected next.
    std::vector<int32_t> flags;
    std::vector<uint8_t> rgb;  // delivered rows, top row first, red green blue
    bool contractBroken = false;
};

constexpr uintptr_t CALLBACK_VALUE = 0xC0FFEE;
constexpr uint32_t LOAD_PASS_1 = 0x11111111, LOAD_PASS_2 = 0x22222222;
// Put into the bitmap before the load, while takeRow expects to find 0 there. Being non-zero, it
// shows whether the filter really cleared the word.
constexpr uint32_t HOST_WORD = 0x5A5A5A5A;

// Called by the filter during api.load, once for each row. It notes a broken expectation in the
// delivery and leaves the reporting to the caller after the load, so a fault that repeats on every
// row gives one message.
int32_t FLT_CALL takeRow(uintptr_t context, BitmapHandle* bitmap, void* row, int32_t flags, int32_t rowNumber,
                         int32_t rows, uintptr_t value)
{
    auto& delivery = *reinterpret_cast<Delivery*>(context);
    // The order of the tests matters: the bitmap's fields are read only after its pointer has
    // proved to be the host's own, so a null or foreign pointer is never followed. The row number
    // is compared with the count before this row is added, which demands 0, 1, 2 and so on without
    // gaps.
    const bool expected =
        bitmap == delivery.hostBitmap && row != nullptr && rows == 1 && value == CALLBACK_VALUE &&
        rowNumber == static_cast<int32_t>(delivery.flags.size()) && bitmap->passThrough1 == LOAD_PASS_1 &&
        bitmap->passThrough2 == LOAD_PASS_2 && bitmap->hostWord48 == 0;
    if (!expected)
        delivery.contractBroken = true;
    delivery.flags.push_back(flags);
    if (row != nullptr) {
        const auto* bgr = static_cast<const uint8_t*>(row);
        for (int32_t x = 0; x < delivery.width; ++x) {
            // Rows arrive as blue, green, red, and a PPM wants red first. Only width pixels are
            // copied, so the padding that rounds a row up to whole words stays out of the picture.
            delivery.rgb.push_back(bgr[3 * x + 2]);
            delivery.rgb.push_back(bgr[3 * x + 1]);
            delivery.rgb.push_back(bgr[3 * x]);
        }
    }
    // The refused row has been recorded by now, which is why stopping at row 9 leaves ten entries
    // and not nine.
    return rowNumber == delivery.stopAtRow ? delivery.stopResult : FLT_SUCCESS;
}

// The flags of the rows delivered of a picture `rows` high: first row 7, last
// 11, every other 3; a single row 15.
bool flagsInOrder(const std::vector<int32_t>& flags, int32_t rows)
{
    // Walks over the rows that came, while the last flag is tied to the full height. A delivery
    // cut short after 10 of 48 rows is in order when it reads 7 and then nine times 3. No rows at
    // all count as in order; the number of rows is judged by the callers.
    for (size_t i = 0; i < flags.size(); ++i) {
        int32_t want = ROW_ALWAYS;
        if (i == 0)
            want |= ROW_FIRST;
        if (i + 1 == static_cast<size_t>(rows))
            want |= ROW_LAST;
        if (flags[i] != want)
            return false;
    }
    return true;
}

void writePpm(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        fault("cannot write %s", path.c_str());
        return;
    }
    // readPpm relies on this header: one newline after 255, with the pixels starting at the next
    // byte.
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    std::fwrite(rgb.data(), 1, rgb.size(), out);
    std::fclose(out);
}

// Runs one load with the callback attached. The delivery's width must already be set and its lists
// empty; afterwards it holds what arrived, also when the load failed part way.
int32_t loadRaster(const Api& api, const std::string& path, int32_t width, int32_t height, int32_t mode,
                   Delivery& delivery)
{
    BitmapHandle bitmap{};
    bitmap.hostWord48 = HOST_WORD;
    delivery.hostBitmap = &bitmap;
    LoadRequest request{};
    request.fileName = path.c_str();
    request.bitmap = &bitmap;
    request.callback = takeRow;
    request.callbackValue = CALLBACK_VALUE;
    // The callback receives this integer back and turns it into the Delivery again. The object has
    // to outlive the load, which it does as a local of the caller.
    request.callbackContext = reinterpret_cast<uintptr_t>(&delivery);
    request.passThrough1 = LOAD_PASS_1;
    request.passThrough2 = LOAD_PASS_2;
    request.width = width;
    request.height = height;
    request.sizingMode = mode;
    const int32_t result = api.load(&request);
    // The bitmap is a local of this function, so the pointer is cleared before it would dangle in
    // the caller's delivery.
    delivery.hostBitmap = nullptr;
    return result;
}

// The picture fitted into 256 by 256 pixels (sizing mode 2), as fltInfo
// predicts it; the load parses what the vector load parsed, so it gives the
// same result.
void runRaster(Report& report, const Api& api, const std::string& path, const std::string& ppmPath,
               int32_t vectorResult)
{
    constexpr int32_t SIDE = 256, FIT = 2;
    int32_t width = 0, height = 0;
    // The size from fltInfo sets both the row width that takeRow copies and the row count to
    // expect, so without it no load is tried and no picture is written.
    if (runInfo(report, api, path, SIDE, SIDE, FIT, &width, &height) != FLT_SUCCESS)
        return;
    Delivery delivery;
    delivery.width = width;
    const int32_t result = loadRaster(api, path, SIDE, SIDE, FIT, delivery);
    const int32_t rows = static_cast<int32_t>(delivery.flags.size());
    const bool inOrder = flagsInOrder(delivery.flags, height);
    report.line("raster: result=%d rows=%d flags=%s", result, rows, inOrder ? "in order" : "OUT OF ORDER");
    // A failing load is no fault in itself: it only has to fail with the code the vector load
    // gave. The row count is compared, and the picture written, only after a success.
    expectResult(result, vectorResult, "the raster load", path);
    if (delivery.contractBroken)
        fault("a row callback got unexpected arguments or bitmap words (%s)", path.c_str());
    if (!inOrder)
        fault("the rows of %s came with their first and last flags out of order", path.c_str());
    if (result == FLT_SUCCESS && rows != height)
        fault("raster load of %s delivered %d rows, fltInfo predicted %d", path.c_str(), rows, height);
    if (result == FLT_SUCCESS)
        writePpm(ppmPath, width, rows, delivery.rgb);
}

// A callback that refuses row 9 ends the delivery there with its result.
void runRasterRefused(Report& report, const Api& api, const std::string& path)
{
    Delivery delivery;
    // Mode 1 keeps the requested size, so the width is known to be 64 without asking fltInfo
    // first.
    delivery.width = 64;
    delivery.stopAtRow = 9;
    delivery.stopResult = -5;
    // The request is for 48 rows. Row 9 is the tenth, so the load must return -5 with ten rows
    // delivered, the first flagged as first and none as last.
    const int32_t result = loadRaster(api, path, 64, 48, 1, delivery);
    report.line("raster refused at row 9: result=%d rows=%zu", result, delivery.flags.size());
    expectResult(result, -5, "a raster load refused at row 9", path);
    if (delivery.flags.size() != 10)
        fault("a raster load refused at row 9 delivered %zu rows (%s)", delivery.flags.size(), path.c_str());
    if (!flagsInOrder(delivery.flags, 48))
        fault("the rows before the refusal came with their first and last flags out of order (%s)",
              path.c_str());
    if (delivery.contractBroken)
        fault("a row callback got unexpected arguments or bitmap words (%s)", path.c_str());
}

// ---- vector load and save ------------------------------------------------

std::vector<uint8_t> fileBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector. saveVector needs no separate test for
    // that, since fewer than four bytes fail its framing check.
    std::vector<uint8_t> bytes;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        uint8_t block[4096];
        size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, in)) > 0)
            bytes.insert(bytes.end(), block, block + got);
        std::fclose(in);
    }
    return bytes;
}

int32_t loadVector(const Api& api, const std::string& path, VectorHandle& vector)
{
    // Callers pass an uninitialised handle, so it is zeroed here before the filter sees it. After
    // a success the caller owns the contents and releases them with vectorFree.
    std::memset(&vector, 0, sizeof vector);
    LoadRequest request{};
    request.fileName = path.c_str();
    request.vector = &vector;
    return api.load(&request);
}

// Every vector saves; the file is one metafile, from BEGIN METAFILE to END
// METAFILE, that the filter reads back.
void saveVector(Report& report, const Api& api, const VectorHandle* vector, const std::string& path)
{
    SaveRequest request{};
    request.fileName = path.c_str();
    setSavedVector(request, vector);
    const int32_t result = api.save(&request);
    report.line("save: result=%d", result);
    expectResult(result, FLT_SUCCESS, "fltSave", path);
    if (result != FLT_SUCCESS)
        return;
    const std::vector<uint8_t> saved = fileBytes(path);
    const size_t n = saved.size();
    // A binary CGM element starts with a 16-bit word: 4 bits of class, 7 of element number and 5
    // of parameter length. BEGIN METAFILE is class 0, element 1, so 0x0020 plus a length that
    // varies with the name; the mask 0xE0 leaves that length out. END METAFILE is element 2
    // without parameters, exactly 0x0040.
    const bool framed = n >= 4 && saved[0] == 0x00 && (saved[1] & 0xE0) == 0x20 && saved[n - 2] == 0x00 &&
                        saved[n - 1] == 0x40;
    if (!framed)
        fault("the saved %s (%zu bytes) does not run from BEGIN METAFILE to END METAFILE", path.c_str(), n);
    VectorHandle reloaded;
    expectResult(loadVector(api, path, reloaded), FLT_SUCCESS, "loading a saved file", path);
    api.vectorFree(&reloaded);
}

// The result goes back to runFile, which holds both the fltInfo result and the raster load against
// it. A refused load is reported and returned without a fault, since a given file may legitimately
// be one that the filter rejects.
int32_t runVector(Report& report, const Api& api, const std::string& path, const std::string& savePath)
{
    VectorHandle vector;
    const int32_t result = loadVector(api, path, vector);
    report.line("vector: result=%d", result);
    if (result != FLT_SUCCESS)
        return result;
    dumpVector(report, api, vector);
    saveVector(report, api, &vector, savePath);
    api.vectorFree(&vector);
    return result;
}

void runFile(Report& report, const Api& api, const std::string& path, const std::string& key,
             const std::string& outDir, bool mustLoad)
{
    report.line("== %s", key.c_str());
    int32_t width = 0, height = 0;
    // A zero and a negative side are passed on purpose, so every file also tests the default of
    // 400 pixels in sizing mode 1.
    const int32_t info = runInfo(report, api, path, 0, -5, 1, &width, &height);
    // The key starts with a number, so the saved copy of built-shapes.cgm is
    // 00-built-shapes.cgm.saved.cgm and does not overwrite the file being read.
    const int32_t loaded = runVector(report, api, path, outDir + key + ".saved.cgm");
    // fltInfo parses the start of what a load parses: where it fails, the load fails alike.
    if (info != FLT_SUCCESS)
        expectResult(loaded, info, "a vector load of a file fltInfo refused", path);
    if (mustLoad)
        expectResult(loaded, FLT_SUCCESS, "a vector load of a metafile built from a vector", path);
    runRaster(report, api, path, outDir + key + ".ppm", loaded);
}

// ---- metafiles built from vectors ----------------------------------------

VectorPoint at(float x, float y)
{
    return VectorPoint{x, y, 0.0f, 0};
}

ObjectHeader headerOf(uint32_t size, uint32_t type)
{
    return ObjectHeader{size, type, 0, 0};
}

// The result is the index that line, box and the other helpers store in their objects, so a pen
// has to be added before the object that uses it. Brushes and fonts work the same way.
int32_t pen(const Api& api, VectorHandle& vector, uint32_t style, int32_t width, PackedRgb colour)
{
    const PenDescriptor descriptor{sizeof(PenDescriptor), 1, LogPen{style, width, 0, colour}};
    return api.addPen(&vector, &descriptor);
}

int32_t brush(const Api& api, VectorHandle& vector, uint32_t style, PackedRgb colour, int32_t hatch)
{
    const BrushDescriptor descriptor{sizeof(BrushDescriptor), 1, LogBrush{style, colour, hatch}};
    return api.addBrush(&vector, &descriptor);
}

void line(const Api& api, VectorHandle& vector, VectorPoint a, VectorPoint b, int32_t penIndex)
{
    const LineObject object{headerOf(sizeof(LineObject), OBJECT_LINE), a, b, penIndex};
    if (api.addLine(&vector, &object) != FLT_SUCCESS)
        fault("vkAddLine failed");
}

void box(const Api& api, VectorHandle& vector, float x1, float y1, float x2, float y2, int32_t penIndex,
         int32_t brushIndex)
{
    // The corners go round the outline. Exchanging the last two would make the edges cross and
    // turn the box into a bow tie.
    const PolygonObject object{headerOf(sizeof(PolygonObject), OBJECT_POLYGON),
                               {at(x1, y1), at(x2, y1), at(x2, y2), at(x1, y2)},
                               penIndex,
                               brushIndex};
    if (api.addPolygon(&vector, &object) != FLT_SUCCESS)
        fault("vkAddPolygon failed");
}

void ellipse(const Api& api, VectorHandle& vector, VectorPoint centre, float rx, float ry, int32_t full,
             VectorPoint start, VectorPoint end, int32_t penIndex, int32_t brushIndex)
{
    // The two zeros are the words that dumpObject prints as words=. The initialiser is positional,
    // so start and end come before the full flag here, unlike the order of this function's
    // parameters.
    const EllipseObject object{headerOf(sizeof(EllipseObject), OBJECT_ELLIPSE),
                               centre,
                               start,
                               end,
                               full,
                               rx,
                               ry,
                               0,
                               0,
                               penIndex,
                               brushIndex};
    if (api.addEllipse(&vector, &object) != FLT_SUCCESS)
        fault("vkAddEllipse failed");
}

void text(const Api& api, VectorHandle& vector, VectorPoint position, PackedRgb colour, int32_t font,
          float height, const char* characters)
{
    TextObject object{};
    object.header = headerOf(sizeof(TextObject), OBJECT_TEXT);
    object.position = position;
    object.colour = colour;
    object.font = font;
    // A rough width of one full height for each character: "Metafile 42" has 11 characters, so at
    // height 80 it gets 880.
    object.width = height * static_cast<float>(std::strlen(characters));
    object.height = height;
    storeAddress(object.text, characters);
    if (api.addText(&vector, &object) != FLT_SUCCESS)
        fault("vkAddText failed");
}

void startVector(const Api& api, VectorHandle& vector, float width, float height, PackedRgb background)
{
    std::memset(&vector, 0, sizeof vector);
    api.vectorInit(&vector);
    // Set after vectorInit, so these values stand whatever it writes to the handle. The extent
    // starts at the origin, which lets the builders use plain coordinates from 0 up to width and
    // height.
    vector.extentMin = at(0, 0);
    vector.extentMax = at(width, height);
    vector.background = background;
}

// Lines in every pen style, boxes in every fill (solid, hollow, the six hatches).
void buildShapes(const Api& api, VectorHandle& vector)
{
    startVector(api, vector, 1000, 800, packRgb(255, 255, 240));
    for (uint32_t style = PEN_SOLID; style <= PEN_DASH_DOT_DOT; ++style) {
        const float y = 760.0f - 40.0f * static_cast<float>(style);
        line(api, vector, at(40, y), at(960, y - 20),
             pen(api, vector, style, style == 0 ? 6 : 1, packRgb(0, 0, 160)));
    }
    const int32_t outline = pen(api, vector, PEN_SOLID, 2, packRgb(0, 0, 0));
    box(api, vector, 40, 420, 220, 560, outline, brush(api, vector, BRUSH_SOLID, packRgb(200, 30, 30), 0));
    box(api, vector, 260, 420, 440, 560, outline, brush(api, vector, BRUSH_HOLLOW, 0, 0));
    for (int32_t hatch = HATCH_HORIZONTAL; hatch <= HATCH_DIAGONAL_CROSS; ++hatch) {
        // Boxes 140 wide at a step of 160 leave gaps of 20: hatch 1 covers x from 200 to 340.
        const float x = 40.0f + 160.0f * static_cast<float>(hatch);
        box(api, vector, x, 200, x + 140, 380, outline,
            brush(api, vector, BRUSH_HATCHED, packRgb(0, 120, 0), hatch));
    }
    // A slanted quadrilateral.
    const PolygonObject slanted{headerOf(sizeof(PolygonObject), OBJECT_POLYGON),
                                {at(500, 430), at(940, 470), at(900, 580), at(560, 540)},
                                pen(api, vector, PEN_SOLID, 3, packRgb(120, 0, 120)),
                                brush(api, vector, BRUSH_SOLID, packRgb(250, 200, 60), 0)};
    if (api.addPolygon(&vector, &slanted) != FLT_SUCCESS)
        fault("vkAddPolygon failed");
}

// Ellipses, circles, arcs in all four quadrants, and text at two heights.
void buildCurves(const Api& api, VectorHandle& vector)
{
    startVector(api, vector, 1200, 900, packRgb(255, 255, 255));
    const int32_t black = pen(api, vector, PEN_SOLID, 3, packRgb(0, 0, 0));
    const int32_t blue = pen(api, vector, PEN_SOLID, 8, packRgb(0, 60, 220));
    const int32_t fill = brush(api, vector, BRUSH_SOLID, packRgb(140, 220, 250), 0);
    const int32_t hollow = brush(api, vector, BRUSH_HOLLOW, 0, 0);
    // For a full figure start and end are the same point, the rightmost of the ellipse: 200 + 150
    // = 350.
    ellipse(api, vector, at(200, 700), 150, 100, 1, at(350, 700), at(350, 700), black, fill);
    ellipse(api, vector, at(550, 700), 120, 120, 1, at(670, 700), at(670, 700), black,
            brush(api, vector, BRUSH_HATCHED, packRgb(200, 0, 0), HATCH_CROSS));
    // Counter-clockwise from the start direction to the end direction: a quarter
    // in the upper right, then three quarters missing only the lower right.
    ellipse(api, vector, at(900, 700), 120, 120, 0, at(1020, 700), at(900, 820), blue, hollow);
    ellipse(api, vector, at(200, 380), 130, 130, 0, at(330, 380), at(200, 250), blue, hollow);
    // From the top (380 + 90 = 470) counter-clockwise to the bottom (380 - 90 = 290): the left
    // half of an ellipse with unequal radii.
    ellipse(api, vector, at(550, 380), 150, 90, 0, at(550, 470), at(550, 290), black, hollow);
    const FontDescriptor arial{sizeof(FontDescriptor), 1,
                               LogFont{0, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"}};
    const int32_t font = api.addFont(&vector, &arial);
    text(api, vector, at(80, 120), packRgb(0, 0, 0), font, 80, "Metafile 42");
    text(api, vector, at(750, 300), packRgb(200, 0, 0), font, 40, "red text");
    // Starts at the position of the large text and runs level with it, so a shift of the text
    // against the drawing can be seen in the picture.
    line(api, vector, at(80, 120), at(700, 120), pen(api, vector, PEN_DOT, 1, packRgb(0, 150, 0)));
}

// The builder initialises the handle through startVector, so it is passed in raw. The file written
// here is used again: run loads it for the refused raster load and once more through runFile.
void buildAndSave(Report& report, const Api& api, void (*build)(const Api&, VectorHandle&),
                  const std::string& path)
{
    VectorHandle vector;
    build(api, vector);
    saveVector(report, api, &vector, path);
    api.vectorFree(&vector);
}

// ---- failures every host meets -------------------------------------------

bool writeBytes(const std::string& path, const void* bytes, size_t count)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(bytes, 1, count, out) == count;
    // fclose is evaluated first, so the file is closed after a short write too. Its own result
    // counts because buffered bytes may reach the disk only then. A count of 0 succeeds and leaves
    // an empty file.
    return std::fclose(out) == 0 && written;
}

void runFailures(Report& report, const Api& api, const std::string& outDir)
{
    // Windows passes 0 to 3 for process detach, process attach, thread attach and thread detach;
    // each must be answered with 1.
    for (uint32_t reason = 0; reason < 4; ++reason) {
        const int32_t result = api.dllMain(nullptr, reason, nullptr);
        report.line("DllMain reason %u: %d", reason, result);
        expectResult(result, 1, "DllMain", "reason " + std::to_string(reason));
    }

    VectorHandle vector{};
    LoadRequest missing{};
    const std::string missingPath = outDir + "missing.cgm";
    missing.fileName = missingPath.c_str();
    missing.vector = &vector;
    const int32_t missingResult = api.load(&missing);
    report.line("load missing file: %d", missingResult);
    expectResult(missingResult, FLT_ERR_OPEN, "fltLoad", missingPath);

    const std::string emptyPath = outDir + "empty.cgm";
    const std::string junkPath = outDir + "junk.cgm";
    // sizeof takes in the closing zero, so the file has 22 bytes. It is long enough to be read and
    // must be refused for its format, whereas the empty file must give the read error.
    const char junk[] = "not a metafile at all";
    if (!writeBytes(emptyPath, "", 0) || !writeBytes(junkPath, junk, sizeof junk)) {
        fault("cannot write the failure fixtures in %s", outDir.c_str());
        return;
    }
    LoadRequest empty{};
    empty.fileName = emptyPath.c_str();
    empty.vector = &vector;
    const int32_t emptyResult = api.load(&empty);
    report.line("load empty file: %d", emptyResult);
    expectResult(emptyResult, FLT_ERR_READ, "fltLoad", emptyPath);
    int32_t width = 0, height = 0;
    // runInfo also checks here that a refused file leaves the FileInfo untouched and the host's
    // handle open.
    expectResult(runInfo(report, api, junkPath, 0, 0, 1, &width, &height), FLT_ERR_FORMAT, "fltInfo",
                 junkPath);

    SaveRequest save{};
    const std::string unsaved = outDir + "unsaved.cgm";
    save.fileName = unsaved.c_str();
    setSavedVector(save, nullptr);
    const int32_t saveResult = api.save(&save);
    report.line("save without a vector: %d", saveResult);
    expectResult(saveResult, FLT_ERR_NOVECTOR, "fltSave without a vector", unsaved);
    // The result code alone would not show a file that was created before the vector was looked
    // at.
    if (std::FILE* created = std::fopen(unsaved.c_str(), "rb")) {
        std::fclose(created);
        fault("fltSave without a vector created %s", unsaved.c_str());
    }
}

// A file's key in the output folder: its position and its name.
std::string keyOf(size_t position, const std::string& path)
{
    // Both separators are accepted, as hostPath may have turned the slashes round. The third file
    // given as "/data/my map.cgm" becomes "04-my_map.cgm": positions count from 0 and the two
    // built files come first. The number keeps files of the same name from different folders
    // apart.
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name)
        c = (c == ' ' || c == ':') ? '_' : c;
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "%02zu-", position);
    return prefix + name;
}

// Needs argv[2] to be present, which main has checked. Setup errors end the run at once; after
// that, failures are gathered and printed at the end.
int run(int argc, char** argv)
{
    Api api{};
    if (!bindApi(api)) {
        for (const std::string& f : faults)
            std::fprintf(stderr, "cgmhost: %s\n", f.c_str());
        return 1;
    }
    std::string outDir = hostPath(argv[2]);
    // An absolute path on Windows already contains backslashes and gets one more; any other gets a
    // slash. Everything after this can simply append a file name.
    if (outDir.back() != '/' && outDir.back() != '\\')
        outDir += outDir.find('\\') != std::string::npos ? '\\' : '/';

    Report report;
    const std::string reportPath = outDir + "report.txt";
    // Opened in binary mode so that Windows does not write each newline as two bytes, which would
    // make its report differ from the native one on every line.
    report.file = std::fopen(reportPath.c_str(), "wb");
    if (report.file == nullptr) {
        std::fprintf(stderr, "cgmhost: cannot write %s\n", reportPath.c_str());
        return 1;
    }

    runFailures(report, api, outDir);

    // The built files must stay first and in this order: buildAndSave and the refused load use
    // their positions, and i < built marks them as files that must load.
    std::vector<std::string> files = {outDir + "built-shapes.cgm", outDir + "built-curves.cgm"};
    report.line("== building %s", "built-shapes.cgm");
    buildAndSave(report, api, buildShapes, files[0]);
    report.line("== building %s", "built-curves.cgm");
    buildAndSave(report, api, buildCurves, files[1]);
    // Has to follow the building, since it reads the file that was just saved.
    runRasterRefused(report, api, files[0]);
    for (int i = 3; i < argc; ++i)
        files.push_back(hostPath(argv[i]));

    const size_t built = 2;
    for (size_t i = 0; i < files.size(); ++i)
        runFile(report, api, files[i], keyOf(i, files[i]), outDir, i < built);

    std::fclose(report.file);
    for (const std::string& f : faults)
        std::fprintf(stderr, "cgmhost: %s\n", f.c_str());
    return faults.empty() ? 0 : 1;
}

// ---- picture comparison --------------------------------------------------

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Accepts the plain form that writePpm produces: no comment lines, a maximum of 255 and sides from
// 1 to 32767. False means no usable picture, and its fields may then be partly filled.
bool readPpm(const char* path, Picture& picture)
{
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr)
        return false;
    int maximum = 0;
    // fgetc takes exactly one byte after the maximum. White space at the end of the fscanf format
    // would swallow any first pixels whose bytes look like blanks or newlines and shift the whole
    // picture.
    const bool header = std::fscanf(in, "P6 %d %d %d", &picture.width, &picture.height, &maximum) == 3 &&
                        std::fgetc(in) == '\n' && maximum == 255 && picture.width > 0 && picture.height > 0 &&
                        picture.width <= 32767 && picture.height <= 32767;
    if (header) {
        // The limit on the sides keeps this product at 3221028867 at most, which still fits a
        // 32-bit size_t.
        picture.rgb.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3);
        const bool complete = std::fread(picture.rgb.data(), 1, picture.rgb.size(), in) == picture.rgb.size();
        std::fclose(in);
        return complete;
    }
    std::fclose(in);
    return false;
}

using Colour = std::array<uint8_t, 3>;

Colour colourAt(const Picture& picture, int x, int y)
{
    // The caller keeps x and y inside the picture; nothing is checked here.
    const size_t at = (static_cast<size_t>(y) * picture.width + x) * 3;
    return {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

// The largest difference in any one channel, not a sum: (10,20,30) against (15,0,30) gives 20. INK
// and LIKE are limits on this scale from 0 to 255.
int distance(const Colour& a, const Colour& b)
{
    int largest = 0;
    for (size_t channel = 0; channel < 3; ++channel)
        largest = std::max(largest, std::abs(static_cast<int>(a[channel]) - static_cast<int>(b[channel])));
    return largest;
}

Colour commonestColour(const Picture& picture)
{
    std::map<Colour, int> counts;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ++counts[colourAt(picture, x, y)];
    // max_element keeps the first of equal counts, so a tie goes to the colour lowest in the map's
    // order and the choice does not depend on where the pixels lie. readPpm admits no empty
    // picture, so there is always an element.
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// Ink: a pixel that stands out from the background. Matched: the other picture
// has a pixel of a like colour within RADIUS pixels, which an anti-aliased and
// an aliased render of the same picture always have.
constexpr int INK = 64, LIKE = 144, RADIUS = 2;

bool hasLikePixel(const Picture& picture, int x, int y, const Colour& colour)
{
    // A square of 5 by 5 pixels clipped at the edges, which leaves 3 by 3 in a corner. The
    // coordinates come from the other picture, so both must have the same size.
    for (int row = std::max(0, y - RADIUS); row <= std::min(picture.height - 1, y + RADIUS); ++row)
        for (int column = std::max(0, x - RADIUS); column <= std::min(picture.width - 1, x + RADIUS);
             ++column)
            if (distance(colourAt(picture, column, row), colour) <= LIKE)
                return true;
    return false;
}

// The share of `a`'s ink that `b` does not match.
double unmatchedInk(const Picture& a, const Picture& b, const Colour& background)
{
    long ink = 0, unmatched = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const Colour colour = colourAt(a, x, y);
            // Exactly INK away still counts as background: on white, a grey of 191 is ignored and
            // one of 190 is ink. This leaves out the faintest edge pixels of a smoothed line.
            if (distance(colour, background) <= INK)
                continue;
            ++ink;
            if (!hasLikePixel(b, x, y, colour))
                ++unmatched;
        }
    }
    // A picture without ink gives 0, which avoids dividing by zero. Since only the ink of a is
    // looked at, a shape that exists only in b goes unnoticed; compare therefore calls this both
    // ways round.
    return ink == 0 ? 0.0 : static_cast<double>(unmatched) / static_cast<double>(ink);
}

// The mean difference between the pictures' cells of 4 by 4 pixels, over every channel.
double cellDifference(const Picture& a, const Picture& b)
{
    // Averaging over a cell forgives where in it the ink lies: a line moved by one pixel inside
    // the same cell changes nothing. A single pixel that differs by 160 in one channel adds 160 /
    // 16 = 10 for that cell.
    constexpr int SIDE = 4;
    double total = 0;
    long cells = 0;
    for (int y = 0; y < a.height; y += SIDE) {
        for (int x = 0; x < a.width; x += SIDE) {
            for (size_t channel = 0; channel < 3; ++channel) {
                double sumA = 0, sumB = 0;
                for (int row = y; row < std::min(a.height, y + SIDE); ++row) {
                    for (int column = x; column < std::min(a.width, x + SIDE); ++column) {
                        sumA += colourAt(a, column, row)[channel];
                        sumB += colourAt(b, column, row)[channel];
                    }
                }
                // Cells at the right and bottom edges may be smaller. In a picture 10 pixels wide
                // the third cell has 2 columns, so a full-height one is divided by 8 and not by
                // 16.
                const int count = (std::min(a.height, y + SIDE) - y) * (std::min(a.width, x + SIDE) - x);
                total += std::fabs(sumA - sumB) / count;
                ++cells;
            }
        }
    }
    return total / static_cast<double>(cells);
}

// Alike: both have the same background colour; almost all ink of each picture
// has a like pixel nearby in the other (a missing, misplaced, mirrored or
// miscoloured shape does not); and averaged over 4 by 4 cells the two do not
// differ grossly (dense line work differs most, as cairo spreads a line over
// two pixels where GDI sets one).
int compare(const char* first, const char* second)
{
    constexpr double UNMATCHED_LIMIT = 0.005, CELL_LIMIT = 12.0;
    Picture a, b;
    if (!readPpm(first, a) || !readPpm(second, b)) {
        std::fprintf(stderr, "cgmhost: cannot read %s or %s as a picture\n", first, second);
        return 2;
    }
    // A difference in size ends the comparison here, because the functions below use the
    // coordinates of one picture to index the other.
    if (a.width != b.width || a.height != b.height) {
        std::printf("size %dx%d against %dx%d: DIFFERENT\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    const Colour background = commonestColour(a), otherBackground = commonestColour(b);
    // Ink of the first picture that the second lacks, and below it the reverse, each measured
    // against its own picture's background. Of 10000 ink pixels, 50 may go unmatched.
    const double missing = unmatchedInk(a, b, background);
    const double extra = unmatchedInk(b, a, background);
    const double cells = cellDifference(a, b);
    const bool alike = background == otherBackground && missing <= UNMATCHED_LIMIT &&
                       extra <= UNMATCHED_LIMIT && cells <= CELL_LIMIT;
    std::printf(
        "background %02x%02x%02x and %02x%02x%02x, unmatched ink %.2f%% and %.2f%% (limit %.1f%%), "
        "4x4 cell difference %.2f (limit %.0f): %s\n",
        background[0], background[1], background[2], otherBackground[0], otherBackground[1],
        otherBackground[2], 100 * missing, 100 * extra, 100 * UNMATCHED_LIMIT, cells, CELL_LIMIT,
        alike ? "alike" : "DIFFERENT");
    return alike ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The list of files may be empty: the failure cases and the two built metafiles are still run.
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0)
        return run(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: cgmhost run OUTDIR [FILE...]\n       cgmhost compare A.ppm B.ppm\n");
    // Status 2 stands for a wrong call or an unreadable picture, and so stays distinct from 1, a
    // failed check or a difference.
    return 2;
}
