/*
 * Makes CGM metafiles and kernel vectors from seeded pseudo-random numbers, and keeps benchmark
 * files in a scratch folder. Values go from Random into Params, then into a MetafileBuilder, and
 * leave as Bytes that writeScratchFile stores and loadAsVector loads by path. The vector builders
 * skip the metafile and add records straight to a VectorHandle. Each generator seeds its own
 * Random, so adding, dropping or reordering a draw changes what is generated after it.
 */
#include "bench/bench_data.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "filter/cgmfilter.h"
#include "host/host_records.h"
#include "host/results.h"
#include "host/vector_kernel.h"

namespace bench {
namespace {

constexpr int32_t POINT_BYTES = 4;

// A small linear congruential generator: the same sequence on every platform
// and library, so that every run measures the same file.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed) {}
    // Unsigned arithmetic wraps modulo 2^32. The upper 24 bits are returned, 0 to 16777215,
    // because the low bits of such a generator repeat with short periods.
    uint32_t next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // Needs low <= high. between(-400, 400) takes next() % 801, which is 0 to 800, and adds -400.
    int32_t between(int32_t low, int32_t high)  // inclusive
    {
        return low + static_cast<int32_t>(next() % static_cast<uint32_t>(high - low + 1));
    }
    uint8_t byte() { return static_cast<uint8_t>(next()); }

private:
    uint32_t state_;
};

// LETTERS holds 65 characters, its terminating zero not counted. A length of 0 or less gives an
// empty word and draws nothing.
std::string randomWord(Random& random, int32_t length)
{
    static constexpr std::string_view LETTERS =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789-";
    std::string word;
    for (int32_t i = 0; i < length; ++i)
        word += LETTERS[random.next() % LETTERS.size()];
    return word;
}

// How a metafile's coordinates are written: 16-bit integers, or 32-bit
// floating point VDC in thirtieths of the integer units.
enum class Vdc { INTEGER, REAL };

// Callers pass integer units for both forms: 30000 becomes the word 30000 or the real 1000.0.
void addVdc(Params& params, Vdc vdc, int32_t value)
{
    if (vdc == Vdc::REAL)
        params.real32(static_cast<float>(value) / 30.0f);
    else
        params.word(value);
}

void addPoint(Params& params, Vdc vdc, int32_t x, int32_t y)
{
    addVdc(params, vdc, x);
    addVdc(params, vdc, y);
}

// A random walk: it starts anywhere in the square, moves up to 400 units per axis and is clamped
// to 0..side, so a step of -300 from x = 100 ends at 0. A step is also drawn after the last point,
// so the walk uses 2 + 2 * count draws.
Params randomPoints(Random& random, int32_t count, int32_t side, Vdc vdc = Vdc::INTEGER)
{
    Params params;
    int32_t x = random.between(0, side), y = random.between(0, side);
    for (int32_t i = 0; i < count; ++i) {
        addPoint(params, vdc, x, y);
        x = std::clamp(x + random.between(-400, 400), 0, side);
        y = std::clamp(y + random.between(-400, 400), 0, side);
    }
    return params;
}

// Emits one element changing one attribute. Each case uses the same number of draws for both Vdc
// forms, which keeps the integer and real pictures in step.
void addAttributeChange(MetafileBuilder& builder, Random& random, Vdc vdc = Vdc::INTEGER)
{
    switch (random.next() % 6) {
        case 0:
            builder.element(CGM_LINE_COLOUR,
                            Params().rgb(random.byte(), random.byte(), random.byte()));  // LINE COLOUR
            break;
        case 1:
            if (vdc == Vdc::REAL)
                builder.element(CGM_LINE_WIDTH,
                                Params().real32(static_cast<float>(random.between(1, 6))));  // scaled
            else
                builder.element(CGM_LINE_WIDTH, Params().word(random.between(1, 6)));  // LINE WIDTH
            break;
        case 2:
            builder.element(CGM_LINE_TYPE, Params().word(random.between(1, 5)));  // LINE TYPE
            break;
        case 3:
            builder.element(CGM_TEXT_COLOUR,
                            Params().rgb(random.byte(), random.byte(), random.byte()));  // TEXT COLOUR
            break;
        case 4: {
            Params height;
            addVdc(height, vdc, random.between(80, 400));
            builder.element(CGM_CHARACTER_HEIGHT, height);  // CHARACTER HEIGHT
            break;
        }
        default:
            builder.element(CGM_FILL_COLOUR,
                            Params().rgb(random.byte(), random.byte(), random.byte()));  // FILL COLOUR
            break;
    }
}

// One cell of the busy drawing: a filled shape, a label and a hatch change.
void addDrawingCell(MetafileBuilder& builder, Random& random, int32_t left, int32_t bottom, int32_t size)
{
    const int32_t centreX = left + size / 2, centreY = bottom + size / 2;
    // Style 3, hatch, comes up about half the time: a third from the first draw, and a quarter of
    // the remaining two thirds from the second.
    builder.element(CGM_INTERIOR_STYLE,
                    Params().word(random.between(1, 3) == 2 ? 3 : random.between(1, 4)));  // INTERIOR STYLE
    builder.element(CGM_HATCH_INDEX, Params().word(random.between(1, 6)));                 // HATCH INDEX
    builder.element(CGM_FILL_COLOUR,
                    Params().rgb(random.byte(), random.byte(), random.byte()));  // FILL COLOUR
    builder.element(CGM_LINE_COLOUR,
                    Params().rgb(random.byte() / 2, random.byte() / 2, random.byte() / 2));  // LINE COLOUR
    builder.element(CGM_LINE_WIDTH, Params().word(random.between(2, 20)));                   // LINE WIDTH
    // For a cell of 800, inset is 80 and radius 320 about a centre at 400, so rectangle and circle
    // both span 80 to 720.
    const int32_t inset = size / 10, radius = size * 2 / 5;
    switch (random.next() % 4) {
        case 0:  // RECTANGLE
            builder.element(CGM_RECTANGLE, Params()
                                               .point(left + inset, bottom + inset)
                                               .point(left + size - inset, bottom + size - inset));
            break;
        case 1:  // CIRCLE
            builder.element(CGM_CIRCLE, Params().point(centreX, centreY).word(radius));
            break;
        case 2:  // ELLIPSE: conjugate diameter end points on the axes
            builder.element(CGM_ELLIPSE, Params()
                                             .point(centreX, centreY)
                                             .point(centreX + radius, centreY)
                                             .point(centreX, centreY + radius / 2));
            break;
        // The two points after the centre are direction vectors from it, not positions: (radius,
        // 0) to (0, radius) is a quarter circle.
        default:  // CIRCULAR ARC CENTRE
            builder.element(CGM_CIRCULAR_ARC_CENTRE,
                            Params().point(centreX, centreY).point(radius, 0).point(0, radius).word(radius));
            break;
    }
    builder.element(CGM_CHARACTER_HEIGHT, Params().word(size / 8));  // CHARACTER HEIGHT
    builder.text(left + inset, bottom + inset / 2, randomWord(random, random.between(4, 12)));
}

// A wavy polyline across the drawing, in the long form.
void addWave(MetafileBuilder& builder, Random& random, int32_t side, int32_t baseline)
{
    builder.element(CGM_LINE_TYPE, Params().word(random.between(1, 5)));  // LINE TYPE
    builder.element(CGM_LINE_WIDTH, Params().word(random.between(4, 30)));
    builder.element(CGM_LINE_COLOUR, Params().rgb(random.byte(), random.byte(), random.byte()));
    Params points;
    // side must be at least 200, or the step is 0 and x never advances. For 20000 the step is 100,
    // which gives 201 points with both edges included. The baseline doubles as the phase, so waves
    // at different heights differ in shape.
    for (int32_t x = 0; x <= side; x += side / 200)
        points.point(x, baseline + static_cast<int32_t>(400 * std::sin(x * 0.002 + baseline)));
    builder.element(CGM_POLYLINE, points);
}

// A closed wavy outline about a centre, `count` vertices.
void addBlob(Params& params, Random& random, int32_t centreX, int32_t centreY, int32_t radius, int32_t count,
             bool withFlags)
{
    // The phase covers a full turn, and a whole number of waves lets the outline meet its start
    // without a jump.
    const double phase = random.between(0, 628) / 100.0;
    const int32_t waves = random.between(2, 7);
    for (int32_t i = 0; i < count; ++i) {
        const double angle = 2 * 3.14159265358979 * i / count;
        const double r = radius * (0.75 + 0.25 * std::sin(waves * angle + phase));
        params.point(centreX + static_cast<int32_t>(r * std::cos(angle)),
                     centreY + static_cast<int32_t>(r * std::sin(angle)));
        // In a polygon set a flag follows each vertex. When two contours share one Params, the
        // closing flag is what separates them.
        if (withFlags)
            params.word(i + 1 == count ? 3 : 1);  // edge visible; the last closes its contour
    }
}

// Adds exactly one area element per call, after its style and colour. fillHeavyMetafile counts
// calls, so a second area here would put its count out.
void addFilledArea(MetafileBuilder& builder, Random& random, int32_t side)
{
    builder.element(CGM_INTERIOR_STYLE, Params().word(random.next() % 5 == 0 ? 3 : 1));  // INTERIOR STYLE
    builder.element(CGM_FILL_COLOUR,
                    Params().rgb(random.byte(), random.byte(), random.byte()));  // FILL COLOUR
    // For a side of 30000 the radius is 500 to 2500. The centre keeps at least one radius from
    // each edge, so the shape stays inside the extent.
    const int32_t radius = random.between(side / 60, side / 12);
    const int32_t x = random.between(radius, side - radius), y = random.between(radius, side - radius);
    Params params;
    switch (random.next() % 4) {
        // Each vertex lies three sevenths of a turn past the last, so the points on the circle are
        // visited as 0, 3, 6, 2, 5, 1, 4 and the edges cross.
        case 0: {  // a star of seven points, its centre left open by the even-odd rule
            for (int32_t i = 0; i < 7; ++i) {
                const double angle = 2 * 3.14159265358979 * i * 3 / 7;
                params.point(x + static_cast<int32_t>(radius * std::cos(angle)),
                             y + static_cast<int32_t>(radius * std::sin(angle)));
            }
            builder.element(CGM_POLYGON, params);
            break;
        }
        // The wave factor in addBlob runs from 0.5 to 1.0. The hole therefore reaches at most
        // radius / 3 while the outer outline stays near radius / 2 or beyond, and the two never
        // meet.
        case 1:  // POLYGON SET: a blob with a hole
            addBlob(params, random, x, y, radius, random.between(20, 60), true);
            addBlob(params, random, x, y, radius / 3, random.between(10, 30), true);
            builder.element(CGM_POLYGON_SET, params);
            break;
        default:
            addBlob(params, random, x, y, radius, random.between(20, 90), false);
            builder.element(CGM_POLYGON, params);
            break;
    }
}

// The static Folder creates the directory on the first call and removes it with its contents at
// normal program exit. The process id in its name keeps simultaneous runs apart.
std::filesystem::path& scratchFolder()
{
    struct Folder {
        std::filesystem::path path;
        Folder()
        {
            path = std::filesystem::temp_directory_path() / ("cgmfilter-bench-" + std::to_string(getpid()));
            std::filesystem::create_directories(path);
        }
        ~Folder()
        {
            // With an error code, a failed removal is ignored instead of throwing out of a
            // destructor, which would end the program.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static Folder folder;
    return folder.path;
}

VectorPoint at(float x, float y)
{
    return VectorPoint{x, y, 0.0f, 0};
}

ObjectHeader headerOf(uint32_t size, uint32_t type)
{
    return ObjectHeader{size, type, 0, 0};
}

void startVector(VectorHandle* vector, float side)
{
    // Initialise first, so that the extent and background set below are the values that stay.
    vkInit(vector);
    vector->extentMin = at(0, 0);
    vector->extentMax = at(side, side);
    vector->background = 0xFFFFFF;
}

int32_t addPen(VectorHandle* vector, Random& random)
{
    // Braced initialisers are evaluated left to right, so the three draws reach their fields in a
    // fixed order.
    const PenDescriptor pen{
        sizeof(PenDescriptor), 1, {random.next() % 5, random.between(1, 8), 1, random.next() & 0xFFFFFF}};
    return vkAddPen(vector, &pen);
}

int32_t addBrush(VectorHandle* vector, Random& random)
{
    const BrushDescriptor brush{
        sizeof(BrushDescriptor), 1, {random.next() % 3, random.next() & 0xFFFFFF, random.between(0, 5)}};
    return vkAddBrush(vector, &brush);
}

// Gives 0 up to but not including side, in steps of side / 100000: a remainder of 25000 with side
// 10000 gives 2500.
float coordinate(Random& random, float side)
{
    return static_cast<float>(random.next() % 100000) * side / 100000.0f;
}

}  // namespace

namespace {

// Both forms use one seed and draw alike, so they emit the same run of elements. Real coordinates
// take twice the bytes, so a large real file reaches targetBytes with fewer elements.
Bytes randomPicture(size_t targetBytes, Vdc vdc)
{
    constexpr int32_t SIDE = 30000;
    Random random(20240601);
    MetafileBuilder builder;
    if (vdc == Vdc::REAL) {
        // Type and precisions must come before the first real coordinate. The extent's corners are
        // already such reals, (0, 0) to (1000, 1000).
        builder.beginMetafile("real")
            .element(CGM_VDC_TYPE, Params().word(1))                      // VDC TYPE real
            .element(CGM_REAL_PRECISION, Params().words({0, 9, 23}))      // REAL PRECISION floating 32
            .element(CGM_VDC_REAL_PRECISION, Params().words({0, 9, 23}))  // VDC REAL PRECISION floating 32
            .beginPicture()
            .colourSelectionMode(1);
        Params extent;
        addPoint(extent, vdc, 0, 0);
        addPoint(extent, vdc, SIDE, SIDE);
        builder.element(CGM_VDC_EXTENT, extent).beginPictureBody();
    } else {
        builder.standardHead(SIDE, SIDE);
    }
    // The size is tested before each element, so the result exceeds targetBytes by at most one
    // element and the tail. A target smaller than the head gives head and tail alone.
    while (builder.bytes().size() < targetBytes) {
        // Cumulative thresholds: about 44% polylines, 24% polygons, 20% texts and 12% attribute
        // changes. A pick of 70 fails the first two tests and becomes a text.
        const uint32_t pick = random.next() % 100;
        if (pick < 44) {
            builder.element(CGM_POLYLINE,
                            randomPoints(random, random.between(2, 24), SIDE, vdc));  // POLYLINE
        } else if (pick < 68) {
            builder.element(CGM_POLYGON, randomPoints(random, random.between(3, 12), SIDE, vdc));  // POLYGON
        } else if (pick < 88) {
            Params text;
            addPoint(text, vdc, random.between(0, SIDE), random.between(0, SIDE));
            builder.element(CGM_TEXT,
                            text.word(1).string(randomWord(random, random.between(8, 40))));  // TEXT
        } else {
            addAttributeChange(builder, random, vdc);
        }
    }
    builder.standardTail();
    return builder.bytes();
}

}  // namespace

Bytes bigMetafile(size_t targetBytes)
{
    return randomPicture(targetBytes, Vdc::INTEGER);
}

Bytes bigRealMetafile(size_t targetBytes)
{
    return randomPicture(targetBytes, Vdc::REAL);
}

// areas must not be null: it is reset to 0 here, then raised once per area.
Bytes fillHeavyMetafile(size_t targetBytes, int64_t* areas)
{
    constexpr int32_t SIDE = 30000;
    Random random(1994);
    MetafileBuilder builder;
    builder.standardHead(SIDE, SIDE);
    *areas = 0;
    while (builder.bytes().size() < targetBytes) {
        addFilledArea(builder, random, SIDE);
        ++*areas;
    }
    builder.standardTail();
    return builder.bytes();
}

Bytes busyDrawing()
{
    constexpr int32_t SIDE = 20000, CELLS = 25;
    Random random(4000);
    MetafileBuilder builder;
    builder.standardHead(SIDE, SIDE).backgroundColour(250, 248, 240);
    // 800 units, an exact division, so the 25 cells span the whole extent.
    const int32_t size = SIDE / CELLS;
    for (int32_t row = 0; row < CELLS; ++row) {
        for (int32_t column = 0; column < CELLS; ++column)
            addDrawingCell(builder, random, column * size, row * size, size);
        addWave(builder, random, SIDE, row * size + size / 2);
    }
    // Sets the line colour alone. Interior style and fill colour carry over from the last cell,
    // line width and type from the last wave, so moving this loop would change the polygons'
    // attributes.
    for (int32_t i = 0; i < 200; ++i) {
        builder.element(CGM_LINE_COLOUR, Params().rgb(random.byte(), random.byte(), random.byte()));
        builder.element(CGM_POLYGON, randomPoints(random, random.between(3, 10), SIDE));  // POLYGON outline
    }
    builder.standardTail();
    return builder.bytes();
}

// Protection region 1, a disc of radius side / 3 about the middle with a
// square hole, clipping what follows.
void clipToDiscWithHole(MetafileBuilder& builder, int32_t side)
{
    // For a side of 30000 the disc has radius 10000 and the square runs from 12000 to 18000. Its
    // corners lie about 4243 from the middle, well inside the disc.
    const int32_t middle = side / 2, hole = side / 10;
    builder.element(CGM_BEGIN_PROTECTION_REGION, Params().word(1));
    builder.element(CGM_CIRCLE, Params().point(middle, middle).word(side / 3));
    builder.polygon({{middle - hole, middle - hole},
                     {middle + hole, middle - hole},
                     {middle + hole, middle + hole},
                     {middle - hole, middle + hole}});
    builder.element(CGM_END_PROTECTION_REGION);
    builder.element(CGM_PROTECTION_REGION_INDICATOR, Params().words({1, 2}));
}

Bytes colourfulPlot(PlotRegion region)
{
    constexpr int32_t SIDE = 30000, POLYLINES = 6300, SEGMENTS = 35;
    constexpr int32_t RECTANGLES = 1300, CIRCLES = 900, TEXTS = 460;
    Random random(1313);
    MetafileBuilder builder;
    builder.standardHead(SIDE, SIDE);
    // Must come before the first drawn element for the whole plot to be clipped. It uses no random
    // draws, so both variants hold the same plot.
    if (region == PlotRegion::Clip)
        clipToDiscWithHole(builder, SIDE);
    builder.element(CGM_INTERIOR_STYLE, Params().word(1));  // INTERIOR STYLE solid
    for (int32_t i = 0; i < POLYLINES; ++i) {
        builder.element(CGM_LINE_COLOUR,
                        Params().rgb(random.byte(), random.byte(), random.byte()));  // LINE COLOUR
        builder.element(CGM_POLYLINE, randomPoints(random, SEGMENTS + 1, SIDE));     // POLYLINE
    }
    for (int32_t i = 0; i < RECTANGLES; ++i) {
        // Leaves 600 units to the far edges, the largest width and height drawn below, so no
        // rectangle leaves the extent.
        const int32_t x = random.between(0, SIDE - 600), y = random.between(0, SIDE - 600);
        builder.element(CGM_FILL_COLOUR,
                        Params().rgb(random.byte(), random.byte(), random.byte()));  // FILL COLOUR
        builder.element(CGM_RECTANGLE,
                        Params().point(x, y).point(x + random.between(50, 600), y + random.between(50, 600)));
    }
    for (int32_t i = 0; i < CIRCLES; ++i) {
        builder.element(CGM_FILL_COLOUR, Params().rgb(random.byte(), random.byte(), random.byte()));
        builder.element(CGM_CIRCLE, Params()
                                        .point(random.between(0, SIDE), random.between(0, SIDE))
                                        .word(random.between(30, 400)));  // CIRCLE
    }
    builder.element(CGM_CHARACTER_HEIGHT, Params().word(250));  // CHARACTER HEIGHT
    for (int32_t i = 0; i < TEXTS; ++i)
        builder.text(random.between(0, SIDE - 3000), random.between(0, SIDE),
                     randomWord(random, random.between(6, 24)));
    builder.standardTail();
    return builder.bytes();
}

int64_t loadAsVector(const std::string& path)
{
    VectorHandle vector;
    vkInit(&vector);
    // Zeroed, so fields not set here, the bitmap among them, are null or 0. The object count is
    // read before vkFree, which runs after a failed load too.
    LoadRequest request{};
    request.fileName = path.c_str();
    request.vector = &vector;
    const int64_t objects = fltLoad(&request) == FLT_SUCCESS ? vector.objects.count : -1;
    vkFree(&vector);
    return objects;
}

int64_t countElements(const Bytes& metafile)
{
    int64_t elements = 0;
    size_t at = 0;
    while (at + 2 <= metafile.size()) {
        // A header is a big-endian word whose low five bits give the parameter length: 0x4022 has
        // 2 bytes of parameters, four bytes in all.
        const uint32_t header = static_cast<uint32_t>(metafile[at] << 8 | metafile[at + 1]);
        at += 2;
        uint32_t length = header & 0x1F;
        // 31 marks the long form, with the length in the low 15 bits of a second word. Ten integer
        // points, 40 bytes, are stored as 31, then 40, then the data.
        if (length == 31) {
            if (at + 2 > metafile.size())
                return 0;
            length = static_cast<uint32_t>(metafile[at] << 8 | metafile[at + 1]) & 0x7FFF;
            at += 2;
        }
        // Parameters are padded to a whole word and the stored length leaves the pad out, so 5
        // bytes advance by 6.
        at += length + (length & 1);
        ++elements;
    }
    // A length running past the end leaves at beyond the size, and a lone last byte leaves it
    // short; both give 0.
    return at == metafile.size() ? elements : 0;
}

void buildLineVector(VectorHandle* vector, int32_t count)
{
    constexpr float SIDE = 10000;
    Random random(7);
    startVector(vector, SIDE);
    // Reused for each line: header and pen are set once, and the loop replaces just the end
    // points.
    LineObject line{};
    line.header = headerOf(sizeof line, OBJECT_LINE);
    line.pen = addPen(vector, random);
    for (int32_t i = 0; i < count; ++i) {
        line.a = at(coordinate(random, SIDE), coordinate(random, SIDE));
        line.b = at(coordinate(random, SIDE), coordinate(random, SIDE));
        vkAddLine(vector, &line);
    }
}

void buildMixedVector(VectorHandle* vector, int32_t count)
{
    constexpr float SIDE = 10000;
    Random random(11);
    startVector(vector, SIDE);
    int32_t pen = addPen(vector, random);
    int32_t brush = addBrush(vector, random);
    const int32_t font = [&] {
        FontDescriptor descriptor{};
        descriptor.size = sizeof descriptor;
        descriptor.one = 1;
        std::strcpy(descriptor.font.faceName, "Arial");
        return vkAddFont(vector, &descriptor);
    }();
    float textHeight = 120;
    PackedRgb textColour = 0;

    for (int32_t i = 0; i < count; ++i) {
        // Pen and brush change before the object is built, so object 4 already has the new pen and
        // object 6 the new brush.
        if (i % 5 == 4)
            pen = addPen(vector, random);
        if (i % 7 == 6)
            brush = addBrush(vector, random);
        const VectorPoint centre = at(coordinate(random, SIDE), coordinate(random, SIDE));
        const float radius = static_cast<float>(random.between(10, 400));
        switch (i % 6) {
            case 0: {
                LineObject line{headerOf(sizeof(LineObject), OBJECT_LINE), centre,
                                at(coordinate(random, SIDE), coordinate(random, SIDE)), pen};
                vkAddLine(vector, &line);
                break;
            }
            case 1: {
                PolygonObject rectangle{};
                rectangle.header = headerOf(sizeof rectangle, OBJECT_POLYGON);
                rectangle.corners[0] = centre;
                rectangle.corners[1] = at(centre.x + radius, centre.y);
                rectangle.corners[2] = at(centre.x + radius, centre.y + radius);
                rectangle.corners[3] = at(centre.x, centre.y + radius);
                rectangle.pen = pen;
                rectangle.brush = brush;
                vkAddPolygon(vector, &rectangle);
                break;
            }
            // One record serves three kinds. Remainder 2 is a full figure with equal radii, 3
            // halves the vertical radius, and 4 clears fullFigure, so that start and end bound a
            // quarter arc.
            case 2:
            case 3:
            case 4: {
                EllipseObject ellipse{};
                ellipse.header = headerOf(sizeof ellipse, OBJECT_ELLIPSE);
                ellipse.centre = centre;
                ellipse.start = at(centre.x + radius, centre.y);
                ellipse.end = at(centre.x, centre.y + radius);
                ellipse.fullFigure = i % 6 == 4 ? 0 : 1;  // circle, ellipse, arc
                ellipse.radiusX = radius;
                ellipse.radiusY = i % 6 == 3 ? radius / 2 : radius;
                ellipse.pen = pen;
                ellipse.brush = brush;
                vkAddEllipse(vector, &ellipse);
                break;
            }
            default: {
                // Texts fall on i = 5, 11, 17, 23, which leave 1, 3, 1, 3 by 4, so every second
                // text draws a new height and the next one keeps it. Each of them leaves 2 by 3,
                // so the colour changes with each text.
                if (i % 4 == 1)
                    textHeight = static_cast<float>(random.between(60, 300));
                if (i % 3 == 2)
                    textColour = random.next() & 0xFFFFFF;
                const std::string characters = randomWord(random, random.between(6, 30));
                TextObject text{};
                text.header = headerOf(sizeof text, OBJECT_TEXT);
                text.position = centre;
                text.colour = textColour;
                text.font = font;
                text.height = textHeight;
                text.width = textHeight * static_cast<float>(characters.size());
                // Stores the address of the string's buffer, so characters must stay alive until
                // vkAddText has returned.
                storeAddress(text.text, characters.c_str());
                vkAddText(vector, &text);
                break;
            }
        }
    }
}

std::string scratchPath(const std::string& name)
{
    return (scratchFolder() / name).string();
}

// Replaces a file of the same name. The stream closes on return, so its buffer is flushed before
// the caller opens the path.
std::string writeScratchFile(const std::string& name, const Bytes& bytes)
{
    const std::string path = scratchPath(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

int64_t fileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

namespace {

// Parses the number after the first occurrence of name; strtoll skips the blanks, so "syscr: 120"
// gives 120. text must be zero-terminated.
int64_t fieldOf(const char* text, const char* name)
{
    const char* field = std::strstr(text, name);
    return field != nullptr ? std::strtoll(field + std::strlen(name), nullptr, 10) : -1;
}

}  // namespace

SystemCalls systemCalls()
{
    // Each query costs exactly one read, counted once it has returned.
    static int64_t queries = 0;
    const int descriptor = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {-1, -1};
    char text[512];
    // One byte is kept back for the terminator that fieldOf needs.
    const ssize_t got = read(descriptor, text, sizeof text - 1);
    close(descriptor);
    if (got <= 0)
        return {-1, -1};
    text[got] = '\0';
    const int64_t reads = fieldOf(text, "syscr:");
    // The figure includes the reads of earlier queries but not this one's. If the first query sees
    // 100 and nothing else reads, the second sees 101 and subtracts 1.
    return {reads < 0 ? -1 : reads - queries++, fieldOf(text, "syscw:")};
}

}  // namespace bench
