// Load, save, load again, through the filter and the reference kernels.
//
// What a save keeps, as the filter reads the file back:
// - the objects, in their order: a line as one line; a polygon whose brush
//   fills (solid or hatched), whose pen draws and whose corners run as a
//   RECTANGLE's do as the same polygon with the same pen and brush; any other
//   filled polygon (a RECTANGLE without edges too) as the reader reads a filled POLYGON,
//   pieces of its brush drawn with the invisible pen that cover it, then the
//   four lines of its outline where its pen draws; a polygon whose brush does
//   not fill as the four lines of its closed outline; a circle, an ellipse or
//   an arc as the same figure with the same pen and brush (a filled one's
//   invisible pen too); a text with its characters (the first 254 of a longer
//   one), height and colour; an empty text is left out;
// - every point mapped by the save's offset (the extent's minimum) and scale
//   (the larger side onto 32000), to the nearest VDC unit and held within 16
//   bits; lengths (radii, text heights) scaled the same way;
// - pens as their line type, their width (scaled like a length) and their
//   colour; brushes as solid, hatched or hollow, with colour and hatch;
// - the background colour; the extent becomes (0, 0) to the VDC extent.
// An ellipse or an arc whose scaled radii differ is written on its axes; one
// whose scaled radius is 0 is dropped by the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "filter/cgmfilter.h"
#include "host/vector_kernel.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/test_vector.h"

namespace {

constexpr size_t TEXT_KEPT = 254;  // characters of one text the reader takes
// Not an object type: a run of fill pieces of one brush taken as one area,
// compared by its box and its area, since a reader may cut an area up anew.
constexpr uint32_t FILLED_AREA = 100;

class HostVector {
public:
    HostVector() { vkInit(&vector); }
    ~HostVector() { vkFree(&vector); }
    HostVector(const HostVector&) = delete;
    HostVector& operator=(const HostVector&) = delete;
    VectorHandle vector{};
};

int32_t load(const std::string& path, VectorHandle* vector)
{
    LoadRequest request{};
    request.fileName = path.c_str();
    request.vector = vector;
    return fltLoad(&request);
}

int32_t save(const std::string& path, const VectorHandle* vector)
{
    SaveRequest request{};
    request.fileName = path.c_str();
    setSavedVector(request, vector);
    return fltSave(&request);
}

std::string tempPath(const std::string& name)
{
    return writeTempFile(name, {});
}

// The metafiles of the folders, in a stable order: by default the examples and
// the corpus.
std::vector<std::string> metafiles(std::initializer_list<std::string> folders = {
                                       CGM_EXAMPLES_DIR, CGM_CORPUS_DIR, CGM_CORPUS_DIR "/peers"})
{
    std::vector<std::string> paths;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (entry.is_regular_file() && extension == ".cgm")
                paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

template <typename Item>
const Item* itemOf(const VectorArray& array, int32_t index)
{
    return static_cast<const Item*>(vkGetItem(&array, index));
}

// An object as the reader builds it back, attributes resolved.
struct Shape {
    uint32_t type = OBJECT_LINE;
    std::vector<double> coordinates;  // x, y pairs: a line's ends; an ellipse's centre (start, end)
    double radiusX = 0, radiusY = 0;
    bool fullFigure = true;
    int64_t penStyle = -1, penWidth = 0, penColour = -1;
    int64_t brushStyle = -1, brushColour = -1, hatch = -1;
    std::string text;
    double height = 0;
    PackedRgb textColour = 0;
    double area = 0;  // of a FILLED_AREA
};

void setPen(Shape& shape, const VectorHandle& vector, int32_t index)
{
    const auto* pen = itemOf<PenDescriptor>(vector.pens, index);
    ASSERT_NE(pen, nullptr);
    shape.penStyle = pen->pen.style;
    shape.penWidth = pen->pen.width;
    shape.penColour = pen->pen.colour;
}

void setBrush(Shape& shape, const VectorHandle& vector, int32_t index)
{
    const auto* brush = itemOf<BrushDescriptor>(vector.brushes, index);
    ASSERT_NE(brush, nullptr);
    shape.brushStyle = brush->brush.style;
    shape.brushColour = brush->brush.colour;
    shape.hatch = brush->brush.hatch;
}

// The objects of a vector as they stand.
std::vector<Shape> shapesOf(const VectorHandle& vector)
{
    std::vector<Shape> shapes;
    auto point = [&](Shape& shape, uint32_t index) {
        const auto* p = itemOf<VectorPoint>(vector.points, static_cast<int32_t>(index));
        ASSERT_NE(p, nullptr);
        shape.coordinates.insert(shape.coordinates.end(), {p->x, p->y});
    };
    for (int32_t i = 0; i < vector.objects.count; ++i) {
        const auto* header = itemOf<ObjectHeader>(vector.objects, i);
        Shape shape;
        shape.type = header->type;
        if (header->type == OBJECT_LINE) {
            const auto* line = reinterpret_cast<const LineItem*>(header);
            point(shape, line->a);
            point(shape, line->b);
            setPen(shape, vector, line->pen);
        } else if (header->type == OBJECT_POLYGON) {
            const auto* polygon = reinterpret_cast<const PolygonItem*>(header);
            for (uint32_t corner : polygon->corners)
                point(shape, corner);
            setPen(shape, vector, polygon->pen);
            setBrush(shape, vector, polygon->brush);
        } else if (header->type == OBJECT_ELLIPSE) {
            const auto* ellipse = reinterpret_cast<const EllipseItem*>(header);
            point(shape, ellipse->centre);
            shape.fullFigure = ellipse->fullFigure != 0;
            if (!shape.fullFigure) {
                point(shape, ellipse->start);
                point(shape, ellipse->end);
            }
            shape.radiusX = ellipse->radiusX;
            shape.radiusY = ellipse->radiusY;
            setPen(shape, vector, ellipse->pen);
            setBrush(shape, vector, ellipse->brush);
        } else if (header->type == OBJECT_TEXT) {
            const auto* text = reinterpret_cast<const TextItem*>(header);
            point(shape, text->position);
            shape.text = loadAddress(text->text);
            shape.height = text->height;
            shape.textColour = text->colour;
        }
        shapes.push_back(shape);
    }
    return shapes;
}

// The save's mapping of values onto VDC, worked out here in double precision.
class VdcMapping {
public:
    explicit VdcMapping(const VectorHandle& vector) : minX_(vector.extentMin.x), minY_(vector.extentMin.y)
    {
        const double width = static_cast<double>(vector.extentMax.x) - minX_;
        const double height = static_cast<double>(vector.extentMax.y) - minY_;
        const double spanX = std::fabs(width), spanY = std::fabs(height);
        scale_ = spanX > 0 && spanY > 0 ? 32000.0 / std::max(spanX, spanY) : 0.0;
    }

    double x(double value) const { return nearest((value - minX_) * scale_); }
    double y(double value) const { return nearest((value - minY_) * scale_); }
    double length(double value) const { return nearest(value * scale_); }
    static double held(double value) { return std::clamp(value, -32768.0, 32767.0); }

private:
    static double nearest(double value) { return std::isnan(value) ? 0 : held(std::floor(value + 0.5)); }

    double minX_, minY_, scale_;
};

// Solid and hatched brushes fill; the save writes every other style as one
// the reader takes for hollow.
bool filled(const Shape& shape)
{
    return shape.brushStyle == BRUSH_SOLID || shape.brushStyle == BRUSH_HATCHED;
}

struct Corner {
    double x, y;
};

// Positive where a, b, c turn anticlockwise.
double signedTriangleArea(Corner a, Corner b, Corner c)
{
    return ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

double triangleArea(Corner a, Corner b, Corner c)
{
    return std::fabs(signedTriangleArea(a, b, c));
}

// Where the segments a-b and c-d cross inside both, if they do.
bool crossing(Corner a, Corner b, Corner c, Corner d, Corner* at)
{
    const double denominator = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
    if (denominator == 0)
        return false;
    const double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / denominator;
    const double u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / denominator;
    if (!(t > 0 && t < 1 && u > 0 && u < 1))
        return false;
    *at = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    return true;
}

// The area a four-corner polygon covers under the even-odd rule: a bow tie's
// two triangles added, any other by the shoelace.
double evenOddArea(const std::vector<double>& c)
{
    const Corner p[4] = {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]}};
    Corner x;
    if (crossing(p[0], p[1], p[2], p[3], &x))
        return triangleArea(p[0], x, p[3]) + triangleArea(x, p[1], p[2]);
    if (crossing(p[1], p[2], p[3], p[0], &x))
        return triangleArea(p[1], x, p[0]) + triangleArea(x, p[2], p[3]);
    return signedTriangleArea(p[0], p[1], p[2]) + signedTriangleArea(p[0], p[2], p[3]);
}

// A four-corner polygon's fill as a FILLED_AREA: its box and even-odd area.
Shape filledArea(Shape polygon)
{
    const std::vector<double>& c = polygon.coordinates;
    double left = c[0], right = c[0], bottom = c[1], top = c[1];
    for (size_t i = 0; i < 8; i += 2) {
        left = std::min(left, c[i]), right = std::max(right, c[i]);
        bottom = std::min(bottom, c[i + 1]), top = std::max(top, c[i + 1]);
    }
    polygon.type = FILLED_AREA;
    polygon.area = std::fabs(evenOddArea(c));
    polygon.coordinates = {left, bottom, right, top};
    polygon.penStyle = -1, polygon.penWidth = 0, polygon.penColour = -1;
    return polygon;
}

// Runs of FILLED_AREAs of one brush as one: the box around them, their areas added.
std::vector<Shape> mergedAreas(const std::vector<Shape>& shapes)
{
    std::vector<Shape> merged;
    for (const Shape& shape : shapes) {
        Shape* last = merged.empty() ? nullptr : &merged.back();
        if (shape.type != FILLED_AREA || last == nullptr || last->type != FILLED_AREA ||
            last->brushStyle != shape.brushStyle || last->brushColour != shape.brushColour ||
            last->hatch != shape.hatch) {
            merged.push_back(shape);
            continue;
        }
        std::vector<double>& box = last->coordinates;
        box = {std::min(box[0], shape.coordinates[0]), std::min(box[1], shape.coordinates[1]),
               std::max(box[2], shape.coordinates[2]), std::max(box[3], shape.coordinates[3])};
        last->area += shape.area;
    }
    return merged;
}

// The objects of a reloaded vector as the comparison takes them: fill pieces as areas.
std::vector<Shape> reloadedShapes(const VectorHandle& vector)
{
    std::vector<Shape> shapes;
    for (Shape shape : shapesOf(vector)) {
        if (shape.type == OBJECT_POLYGON && shape.penStyle == PEN_NULL && filled(shape))
            shape = filledArea(shape);
        if (shape.type != FILLED_AREA || shape.area > 0)  // as in expectedShapes
            shapes.push_back(shape);
    }
    return mergedAreas(shapes);
}

Shape brushAsWritten(Shape shape)
{
    shape.brushStyle = filled(shape) ? shape.brushStyle : BRUSH_HOLLOW;
    shape.hatch = shape.hatch >= 0 && shape.hatch <= 5 ? shape.hatch : 0;
    return shape;
}

// Corners (x1, y1), (x2, y1), (x2, y2), (x1, y2), as in VDC: the order in
// which the reader makes a RECTANGLE's.
bool runsAsARectangle(const std::vector<double>& c)
{
    return c[3] == c[1] && c[4] == c[2] && c[7] == c[5] && c[6] == c[0];
}

// An arc's radius as the save writes it: one that is not 0 keeps a VDC unit.
double arcRadius(const VdcMapping& vdc, double length)
{
    const double written = vdc.length(length);
    return written == 0 && length != 0 && !std::isnan(length) ? std::copysign(1.0, length) : written;
}

// An arc's start and end (`c`: centre, start, end in VDC) as the save writes
// them: one that rounds onto the centre goes along its direction in `source`,
// 10000 VDC units long on its longer axis.
void keepArcDirections(const std::vector<double>& source, std::vector<double>& c)
{
    for (size_t at = 2; at < 6; at += 2) {
        const double dx = source[at] - source[0], dy = source[at + 1] - source[1];
        const double longer = std::max(std::fabs(dx), std::fabs(dy));
        if (c[at] != c[0] || c[at + 1] != c[1] || !(longer > 0) || !std::isfinite(longer))
            continue;
        c[at] = c[0] + static_cast<double>(std::lround(10000 * dx / longer));
        c[at + 1] = c[1] + static_cast<double>(std::lround(10000 * dy / longer));
    }
}

// What the original's objects become in the reloaded vector.
std::vector<Shape> expectedShapes(const VectorHandle& original)
{
    const VdcMapping vdc(original);
    std::vector<Shape> expected;
    for (Shape shape : shapesOf(original)) {
        const std::vector<double> source = shape.coordinates;
        std::vector<double>& c = shape.coordinates;
        for (size_t i = 0; i < c.size(); i += 2) {
            c[i] = vdc.x(c[i]);
            c[i + 1] = vdc.y(c[i + 1]);
        }
        const bool outlined = shape.penStyle != PEN_NULL;
        // A filled whole ellipse takes its pen from the edge attributes, which can be off.
        const bool edged = filled(shape) && shape.type == OBJECT_ELLIPSE && shape.fullFigure;
        if (shape.penStyle >= 0 && !(edged && !outlined)) {  // texts have no pen
            shape.penStyle = shape.penStyle <= 4 ? shape.penStyle : 0;
            shape.penWidth = static_cast<int64_t>(vdc.length(static_cast<float>(shape.penWidth)));
        }
        if (shape.type == OBJECT_LINE) {
            expected.push_back(shape);
        } else if (shape.type == OBJECT_POLYGON) {
            if (filled(shape) && outlined && runsAsARectangle(c)) {
                expected.push_back(brushAsWritten(shape));
                continue;
            }
            // A fill whose corners come to whole VDC units on one line covers nothing.
            if (filled(shape) && filledArea(shape).area > 0)
                expected.push_back(filledArea(brushAsWritten(shape)));
            if (filled(shape) && !outlined)
                continue;
            for (size_t corner = 0; corner < 4; ++corner) {
                const size_t next = (corner + 1) % 4;
                Shape edge = shape;
                edge.type = OBJECT_LINE;
                edge.brushStyle = edge.brushColour = edge.hatch = -1;  // lines have no brush
                edge.coordinates = {c[2 * corner], c[2 * corner + 1], c[2 * next], c[2 * next + 1]};
                expected.push_back(edge);
            }
        } else if (shape.type == OBJECT_TEXT) {
            if (shape.text.empty())
                continue;
            shape.text = shape.text.substr(0, TEXT_KEPT);
            shape.height = vdc.length(shape.height);
            expected.push_back(shape);
        } else if (shape.type == OBJECT_ELLIPSE) {
            shape = brushAsWritten(shape);
            const bool circle = !(shape.radiusX < shape.radiusY || shape.radiusX > shape.radiusY);
            const auto radius = [&](double length) {
                return shape.fullFigure ? vdc.length(length) : arcRadius(vdc, length);
            };
            if (!shape.fullFigure)
                keepArcDirections(source, c);
            if (circle) {
                shape.radiusX = shape.radiusY = radius(shape.radiusX);
            } else {
                // on its axes (an arc as an ELLIPTICAL ARC): the reader measures the radii
                // from the end points
                shape.radiusX = std::fabs(VdcMapping::held(c[0] + radius(shape.radiusX)) - c[0]);
                shape.radiusY = std::fabs(VdcMapping::held(c[1] + radius(shape.radiusY)) - c[1]);
                if (shape.radiusX == 0 || shape.radiusY == 0)
                    continue;
            }
            expected.push_back(shape);
        }
    }
    return mergedAreas(expected);
}

void expectNear(const Shape& actual, const Shape& expected, size_t index)
{
    SCOPED_TRACE("object " + std::to_string(index));
    ASSERT_EQ(actual.type, expected.type);
    ASSERT_EQ(actual.coordinates.size(), expected.coordinates.size());
    // An area's box may gain or lose a sliver that rounding to whole VDC units
    // leaves on a line at either end of it.
    const double leeway = expected.type == FILLED_AREA ? 5.0 : 1.0;
    for (size_t i = 0; i < actual.coordinates.size(); ++i)
        EXPECT_NEAR(actual.coordinates[i], expected.coordinates[i], leeway) << "coordinate " << i;
    EXPECT_NEAR(actual.radiusX, expected.radiusX, 1.0);
    EXPECT_NEAR(actual.radiusY, expected.radiusY, 1.0);
    EXPECT_EQ(actual.fullFigure, expected.fullFigure);
    EXPECT_EQ(actual.penStyle, expected.penStyle);
    EXPECT_NEAR(actual.penWidth, expected.penWidth, 1);
    EXPECT_EQ(actual.penColour, expected.penColour);
    EXPECT_EQ(actual.brushStyle, expected.brushStyle);
    // A hollow brush fills nothing: its colour is saved as the outline's, the
    // fill colour a hollow boundary is drawn in.
    if (expected.brushStyle != BRUSH_HOLLOW) {
        EXPECT_EQ(actual.brushColour, expected.brushColour);
    }
    EXPECT_EQ(actual.hatch, expected.hatch);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_NEAR(actual.height, expected.height, 1.0);
    EXPECT_EQ(actual.textColour, expected.textColour);
    // Corners held to whole VDC units move an area's edges by half a unit at most.
    if (expected.type == FILLED_AREA) {
        const std::vector<double>& box = expected.coordinates;
        const double perimeter = 2 * (box[2] - box[0] + box[3] - box[1]);
        EXPECT_NEAR(actual.area, expected.area, perimeter / 2 + 1);
    }
}

void expectSameObjects(const VectorHandle& original, const VectorHandle& reloaded)
{
    const std::vector<Shape> expected = expectedShapes(original);
    const std::vector<Shape> actual = reloadedShapes(reloaded);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        expectNear(actual[i], expected[i], i);
}

void expectVdcExtent(const VectorHandle& original, const VectorHandle& reloaded)
{
    const double width = static_cast<double>(original.extentMax.x) - original.extentMin.x;
    const double height = static_cast<double>(original.extentMax.y) - original.extentMin.y;
    if (!(std::fabs(width) > 0 && std::fabs(height) > 0))
        return;  // a flat extent maps everything to 0; the kernel then takes the points' bounds
    const VdcMapping vdc(original);
    EXPECT_EQ(reloaded.extentMin.x, 0);
    EXPECT_EQ(reloaded.extentMin.y, 0);
    EXPECT_NEAR(reloaded.extentMax.x, vdc.length(width), 1.0);  // negative where the extent is turned over
    EXPECT_NEAR(reloaded.extentMax.y, vdc.length(height), 1.0);
    EXPECT_EQ(std::max(std::fabs(reloaded.extentMax.x), std::fabs(reloaded.extentMax.y)), 32000);
}

// Saves, loads, and checks what came back; then checks that a saved picture is
// settled: saving it again after a reload gives the same file as saving that
// once more.
void expectKeptThroughASave(const VectorHandle& original)
{
    const std::string saved = tempPath("round-trip.cgm");
    const std::string again = tempPath("round-trip-again.cgm");
    ASSERT_EQ(save(saved, &original), FLT_SUCCESS);
    HostVector reloaded;
    ASSERT_EQ(load(saved, &reloaded.vector), FLT_SUCCESS);
    EXPECT_EQ(reloaded.vector.background, original.background);
    expectVdcExtent(original, reloaded.vector);
    expectSameObjects(original, reloaded.vector);

    ASSERT_EQ(save(again, &reloaded.vector), FLT_SUCCESS);
    HostVector third;
    ASSERT_EQ(load(again, &third.vector), FLT_SUCCESS);
    ASSERT_EQ(save(saved, &third.vector), FLT_SUCCESS);
    EXPECT_EQ(readFileBytes(saved), readFileBytes(again));
}

TEST(RoundTrip, EveryMetafileThatLoadsKeepsItsObjectsThroughASave)
{
    int tried = 0;
    for (const std::string& path : metafiles({CGM_EXAMPLES_DIR, CGM_CORPUS_DIR, CGM_CORPUS_DIR "/peers",
                                              CGM_CORPUS_DIR "/../conformance/webcgm-static"})) {
        SCOPED_TRACE(path);
        HostVector original;
        if (load(path, &original.vector) != FLT_SUCCESS)
            continue;
        ++tried;
        expectKeptThroughASave(original.vector);
    }
    EXPECT_GT(tried, 0) << "no metafile loaded, not even the examples";
}

// Polygon items of every kind the save tells apart, with pens and brushes the
// files above do not give: filled rectangles whose corners run either way,
// slanted ones, pens that draw nothing, brushes that fill nothing.
TEST(RoundTrip, EveryKindOfPolygonItemKeepsWhatItsElementCarries)
{
    TestVector vector;
    vector.extent(0, 0, 400, 300);
    vector.vector.background = packRgb(250, 250, 240);
    const int32_t dashed = vector.pen(PEN_DASH, 3, packRgb(200, 0, 0));
    const int32_t invisible = vector.pen(PEN_NULL, 1, packRgb(0, 0, 200));
    const int32_t hatched = vector.brush(BRUSH_HATCHED, packRgb(0, 90, 0), HATCH_DIAGONAL_CROSS);
    const int32_t solid = vector.brush(BRUSH_SOLID, packRgb(20, 40, 60), HATCH_VERTICAL);
    const int32_t pattern = vector.brush(3, packRgb(1, 2, 3), 9);
    vector.polygon({{10, 20}, {110, 20}, {110, 5}, {10, 5}}, dashed, hatched);
    vector.polygon({{10, 20}, {10, 90}, {60, 90}, {60, 20}}, dashed, solid);
    vector.polygon({{200, 10}, {300, 40}, {250, 120}, {190, 60}}, dashed, hatched);
    vector.polygon({{10, 200}, {90, 200}, {90, 280}, {10, 280}}, invisible, solid);
    vector.polygon({{200, 200}, {300, 200}, {300, 290}, {200, 290}}, dashed, pattern);
    vector.polygon({{320, 200}, {390, 200}, {390, 290}, {320, 290}}, invisible,
                   vector.brush(BRUSH_HOLLOW, 0, 0));
    expectKeptThroughASave(vector.vector);
}

struct Element {
    int elementClass, elementId;
    Bytes params;
};

// Splits a file into elements by the framing of the binary encoding, checked
// here on its own: header word, long-form length word without the partition
// flag, parameters, a zero fill byte after an odd length, nothing left over.
bool splitElements(const Bytes& file, std::vector<Element>& elements)
{
    size_t at = 0;
    auto word = [&] {
        const unsigned value = file[at] << 8 | file[at + 1];
        at += 2;
        return value;
    };
    while (at < file.size()) {
        if (file.size() - at < 2)
            return false;
        const unsigned header = word();
        size_t length = header & 31;
        if (length == 31) {
            if (file.size() - at < 2)
                return false;
            length = word();
            if (length & 0x8000)
                return false;
        }
        if (file.size() - at < length + (length & 1) || ((length & 1) && file[at + length] != 0))
            return false;
        elements.push_back({static_cast<int>(header >> 12), static_cast<int>(header >> 5 & 127),
                            Bytes(file.begin() + at, file.begin() + at + length)});
        at += length + (length & 1);
    }
    return true;
}

// The parameter lengths of the fixed-size elements the writer emits.
const std::map<std::pair<int, int>, size_t> FIXED_LENGTHS = {
    {{0, 1}, 0},   {{0, 2}, 0},  {{0, 4}, 0},  {{0, 5}, 0},  {{1, 1}, 2},  {{1, 19}, 2},
    {{2, 2}, 2},   {{2, 3}, 2},  {{2, 6}, 8},  {{2, 7}, 3},  {{4, 12}, 6}, {{4, 15}, 14},
    {{4, 17}, 12}, {{5, 2}, 2},  {{5, 3}, 2},  {{5, 4}, 3},  {{5, 14}, 3}, {{5, 15}, 2},
    {{5, 22}, 2},  {{5, 23}, 3}, {{5, 24}, 2}, {{2, 5}, 2},  {{4, 7}, 16}, {{4, 11}, 8},
    {{5, 10}, 2},  {{5, 16}, 8}, {{5, 27}, 2}, {{5, 28}, 2}, {{5, 29}, 3}, {{5, 30}, 2},
};

// A metafile of one picture whose every element has the layout of its kind;
// a TEXT marked not final is continued by APPEND TEXT up to a final one.
void expectWellFormed(const Bytes& file)
{
    std::vector<Element> elements;
    ASSERT_TRUE(splitElements(file, elements));
    ASSERT_GE(elements.size(), 10u);
    auto is = [](const Element& e, int c, int i) { return e.elementClass == c && e.elementId == i; };
    EXPECT_TRUE(is(elements.front(), 0, 1));
    EXPECT_TRUE(is(elements[elements.size() - 2], 0, 5));
    EXPECT_TRUE(is(elements.back(), 0, 2));
    bool textOpen = false;
    for (const Element& e : elements) {
        const size_t length = e.params.size();
        const auto fixed = FIXED_LENGTHS.find({e.elementClass, e.elementId});
        if (fixed != FIXED_LENGTHS.end()) {
            EXPECT_EQ(length, fixed->second) << e.elementClass << "/" << e.elementId;
        } else if (is(e, 1, 13)) {  // FONT LIST: strings, each its count byte and characters
            size_t at = 0;
            while (at < length)
                at += 1 + e.params[at];
            EXPECT_EQ(at, length);
        } else if (is(e, 0, 3)) {
            ASSERT_GE(length, 1u);
            EXPECT_EQ(e.params[0], length - 1);
        } else if (is(e, 4, 1)) {
            EXPECT_TRUE(length == 8 || length == 20) << length;
        } else if (is(e, 4, 4) || is(e, 4, 6)) {
            const size_t fixedPart = is(e, 4, 4) ? 6 : 2;
            ASSERT_GT(length, fixedPart);
            EXPECT_EQ(e.params[fixedPart], length - fixedPart - 1) << "count byte";
            EXPECT_LT(e.params[fixedPart], 255);
            EXPECT_EQ(is(e, 4, 6), textOpen) << "APPEND TEXT continues a TEXT marked not final";
            textOpen = e.params[fixedPart - 1] == 0;
        } else {
            ADD_FAILURE() << "unexpected element " << e.elementClass << "/" << e.elementId;
        }
        EXPECT_TRUE(!textOpen || is(e, 4, 4) || is(e, 4, 6)) << "a text left unfinished";
    }
}

std::string letters(size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

// Whatever a vector holds, the save is a well-formed metafile that the filter
// reads back, with every non-empty text and the start of every long one.
// The one object of a vector, which must be an arc.
const EllipseItem* onlyArc(const VectorHandle& vector)
{
    EXPECT_EQ(vector.objects.count, 1);
    const auto* header = itemOf<ObjectHeader>(vector.objects, 0);
    if (header == nullptr || header->type != OBJECT_ELLIPSE) {
        ADD_FAILURE() << "no arc";
        return nullptr;
    }
    const auto* arc = reinterpret_cast<const EllipseItem*>(header);
    EXPECT_EQ(arc->fullFigure, 0) << "a whole figure, not an arc";
    return arc;
}

// The angle from an arc's centre to one of its points.
double angleTo(const VectorHandle& vector, const EllipseItem& arc, uint32_t point)
{
    const auto* centre = itemOf<VectorPoint>(vector.points, static_cast<int32_t>(arc.centre));
    const auto* at = itemOf<VectorPoint>(vector.points, static_cast<int32_t>(point));
    if (centre == nullptr || at == nullptr)
        return NAN;
    return std::atan2(static_cast<double>(at->y) - centre->y, static_cast<double>(at->x) - centre->x);
}

// Arcs smaller than a VDC unit of the save, in a picture of +-32767 VDC (the
// save's scale is about 1/2): a radius that rounds to 0 would make the arc a
// point, which the reader leaves out; start and end points that round onto
// the centre would give directions of (0, 0), which make a whole circle.
TEST(RoundTrip, ArcsBelowAVdcUnitStayArcsThroughASave)
{
    const struct {
        const char* name;
        CgmElementCode code;
        Params params;
    } cases[] = {
        {"a 10 by 1 elliptical arc", CGM_ELLIPTICAL_ARC,
         Params().point(0, 0).point(10, 0).point(0, 1).point(10, 0).point(0, 1)},
        {"an elliptical arc from (1, 0) to (-1, 1)", CGM_ELLIPTICAL_ARC,
         Params().point(0, 0).point(4000, 0).point(0, 2000).point(1, 0).point(-1, 1)},
        {"a circular arc from (1, 0) to (0, -1)", CGM_CIRCULAR_ARC_CENTRE,
         Params().point(0, 0).point(1, 0).point(0, -1).word(1000)},
        {"a circular arc of radius 1", CGM_CIRCULAR_ARC_CENTRE,
         Params().point(0, 0).point(1000, 0).point(0, 1000).word(1)},
    };
    const std::string path = tempPath("small-arc.cgm");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = MetafileBuilder()
                               .beginMetafile("arc")
                               .beginPicture()
                               .vdcExtent(-32767, -32767, 32767, 32767)
                               .beginPictureBody()
                               .element(c.code, c.params)
                               .standardTail()
                               .bytes();
        HostVector loaded;
        ASSERT_EQ(load(writeTempFile("small-arc-source.cgm", file), &loaded.vector), FLT_SUCCESS);
        const EllipseItem* source = onlyArc(loaded.vector);
        if (source == nullptr)
            continue;

        ASSERT_EQ(save(path, &loaded.vector), FLT_SUCCESS);
        HostVector reloaded;
        ASSERT_EQ(load(path, &reloaded.vector), FLT_SUCCESS);
        const EllipseItem* saved = onlyArc(reloaded.vector);
        if (saved == nullptr)
            continue;
        EXPECT_GT(saved->radiusX, 0);
        EXPECT_GT(saved->radiusY, 0);
        EXPECT_NEAR(angleTo(reloaded.vector, *saved, saved->start),
                    angleTo(loaded.vector, *source, source->start), 0.01);
        EXPECT_NEAR(angleTo(reloaded.vector, *saved, saved->end),
                    angleTo(loaded.vector, *source, source->end), 0.01);
    }
}

TEST(RoundTrip, ExtremeVectorsSaveAsWellFormedMetafiles)
{
    const float huge = 3e38f, inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Extent {
        const char* name;
        float x1, y1, x2, y2;
    };
    const Extent extents[] = {
        {"plain", 0, 0, 100, 100},
        {"huge", -huge, -huge, huge, huge},  // its width overflows to infinity
        {"nan", 0, 0, nan, 5},
        {"denormal", 0, 0, 1e-40f, 1e-40f},  // its scale overflows to infinity
    };
    const std::vector<std::string> texts = {"", "x", letters(254), letters(300), letters(40000)};
    const std::string path = tempPath("extreme.cgm");
    for (const Extent& extent : extents) {
        SCOPED_TRACE(extent.name);
        TestVector vector;
        vector.extent(extent.x1, extent.y1, extent.x2, extent.y2);
        for (uint32_t i = 0; i < 3000; ++i)  // thousands of pens, each written
            vector.line(0, 0, static_cast<float>(i), 1, vector.pen(i % 7, static_cast<int32_t>(i), i * 5593));
        const float far[] = {huge, -huge, inf, -inf, nan, 1e6f, -1e6f};
        for (float a : far) {
            vector.line(a, -a, 1, 1, 0);
            vector.polygon({{a, a}, {-a, a}, {a, 0}, {0, a}}, 1, vector.brush(2, 0x123456, 9));
            vector.ellipse(a, 1, a, 1, 2, 0);
            vector.ellipse(1, 1, a, a, 3, 0);
            vector.arc(0, 0, a, {a, 0}, {0, -a}, 4, 0);
            vector.text(a, a, "far", a, 0xFF);
        }
        for (const std::string& text : texts)
            vector.text(1, 1, text, 10, 0x00FF00);

        ASSERT_EQ(save(path, &vector.vector), FLT_SUCCESS);
        const Bytes file = readFileBytes(path);
        expectWellFormed(file);

        HostVector reloaded;
        ASSERT_EQ(load(path, &reloaded.vector), FLT_SUCCESS);
        std::vector<std::string> read;
        for (const Shape& shape : shapesOf(reloaded.vector)) {
            if (shape.type == OBJECT_TEXT && shape.text != "far")
                read.push_back(shape.text);
        }
        const std::vector<std::string> kept = {"x", letters(254), letters(254), letters(254)};
        EXPECT_EQ(read, kept);
    }
}

// Whether a font of the vector turns its texts: LibreOffice (7.4) refuses a
// metafile whose CHARACTER ORIENTATION is anything but upright.
bool turnsText(const VectorHandle& vector)
{
    for (int32_t i = 0; i < vector.fonts.count; ++i) {
        const auto* font = static_cast<const FontDescriptor*>(vkGetItem(&vector.fonts, i));
        if (font != nullptr && font->font.escapement % 3600 != 0)
            return true;
    }
    return false;
}

// An independent reader opens what the filter saves: LibreOffice turns every
// saved file into a PDF (a file it cannot read gives no PDF). It is part of
// what the test command installs, so its absence is a failure, not a skip.
// (It reads no string of 128 or more characters, nor APPEND TEXT, nor turned
// text: the files here hold none, or are passed over.)
TEST(RoundTrip, LibreOfficeOpensTheSavedFiles)
{
    ASSERT_EQ(std::system("command -v soffice >/dev/null 2>&1"), 0)
        << "soffice is missing: scripts/install-deps.sh installs LibreOffice";
    const std::filesystem::path folder =
        std::filesystem::path(tempPath("office.cgm")).parent_path() / "office";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "pdf");
    std::vector<std::string> names;
    std::string command = "timeout 280 soffice --headless -env:UserInstallation=file://" +
                          (folder / "profile").string() + " --convert-to pdf --outdir " +
                          (folder / "pdf").string();
    for (const std::string& path : metafiles()) {
        HostVector vector;
        if (load(path, &vector.vector) != FLT_SUCCESS || turnsText(vector.vector))
            continue;
        const std::string name = "saved" + std::to_string(names.size());
        ASSERT_EQ(save((folder / (name + ".cgm")).string(), &vector.vector), FLT_SUCCESS);
        names.push_back(name);
        command += " " + (folder / (name + ".cgm")).string();
    }
    ASSERT_FALSE(names.empty()) << "no metafile loaded, not even the examples";
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::exists(folder / "pdf" / (name + ".pdf"))) << name;
    std::filesystem::remove_all(folder);
}

}  // namespace
