// cgmtool dump: loads a metafile as a vector, as a host does, and prints what
// the vector holds: extent, background and every object with its points, pen,
// brush and text, as text or as JSON.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "filter/cgmfilter.h"
#include "host/vector_kernel.h"
#include "kernel/charset_text.h"
#include "tools/arguments.h"
#include "tools/commands.h"
#include "tools/dump_command.h"
#include "tools/json_writer.h"
#include "tools/result_text.h"
#include "tools/text_format.h"

namespace cgmtool {

namespace {

// Printed with fputs, not as a printf format, so a percent sign added here would need no doubling.
constexpr const char* DUMP_HELP =
    "Usage: cgmtool dump FILE [--json]\n\n"
    "Loads FILE with the filter as a vector and prints what it holds: the extent,\n"
    "the background colour and every object in order with its points, pen, brush\n"
    "and text. Pens, brushes or points the vector lacks are shown as missing.\n"
    "Text bytes outside printable ASCII are shown as \\xNN (\\u00NN in JSON).\n\n"
    "Options:\n"
    "  --json      print the same as JSON\n"
    "  -h, --help  show this help\n";

// Splits the packed value into its three channels; the text and the JSON output both come through
// here, so a colour is spelled the same in either.
std::string formatColour(PackedRgb colour)
{
    return formatRgb(redOf(colour), greenOf(colour), blueOf(colour));
}

// Returns null for a number without a name, which styleWords then turns into words; callers must
// not print the result directly.
const char* penStyleName(uint32_t style)
{
    switch (style) {
        case PEN_SOLID:
            return "solid";
        case PEN_DASH:
            return "dash";
        case PEN_DOT:
            return "dot";
        case PEN_DASH_DOT:
            return "dash-dot";
        case PEN_DASH_DOT_DOT:
            return "dash-dot-dot";
        case PEN_NULL:
            return "null";
        default:
            return nullptr;
    }
}

const char* brushStyleName(uint32_t style)
{
    switch (style) {
        case BRUSH_SOLID:
            return "solid";
        case BRUSH_HOLLOW:
            return "hollow";
        case BRUSH_HATCHED:
            return "hatched";
        default:
            return nullptr;
    }
}

const char* hatchName(int32_t hatch)
{
    switch (hatch) {
        case HATCH_HORIZONTAL:
            return "horizontal";
        case HATCH_VERTICAL:
            return "vertical";
        case HATCH_FALLING:
            return "falling diagonal";
        case HATCH_RISING:
            return "rising diagonal";
        case HATCH_CROSS:
            return "cross";
        case HATCH_DIAGONAL_CROSS:
            return "diagonal cross";
        default:
            return nullptr;
    }
}

// A style by name, or "style N" for a number without one.
std::string styleWords(const char* name, int64_t number)
{
    // The 64-bit parameter holds both the unsigned pen and brush styles and the signed hatch
    // without a change of value: a null name with -1 gives "style -1", and with 4294967295 gives
    // that number, not -1.
    return name != nullptr ? std::string(name) : "style " + std::to_string(number);
}

// What one object item refers to, looked up in the vector's arrays.
struct PointRef {
    // Kept beside the pointer so that a missing point can still be reported by the number the
    // object gave.
    uint32_t index;
    const VectorPoint* point;  // null: missing
};

// The pointers are borrowed from the loaded vector, so a DumpedObject may be used only until that
// vector is changed or freed. hasPen and hasBrush say whether the object's type refers to one at
// all; a null pen with hasPen set means that the index led to nothing, which is printed as missing
// rather than left out.
struct DumpedObject {
    int32_t index;
    const ObjectHeader* header;  // null: the object array has no item here
    // Each point with its role, in the order lookUpObject adds them, which is also the order of
    // output. The roles are string literals, so the bare pointers stay valid.
    std::vector<std::pair<const char*, PointRef>> points;
    bool hasPen = false;
    int32_t penIndex = -1;
    const PenDescriptor* pen = nullptr;
    bool hasBrush = false;
    int32_t brushIndex = -1;
    const BrushDescriptor* brush = nullptr;
    const EllipseItem* ellipse = nullptr;
    const TextItem* text = nullptr;
    // Stays 0 when the font lookup finds nothing, and the text is then decoded as charset 0.
    uint8_t charset = 0;  // of the text's font
};

const char* objectTypeName(uint32_t type)
{
    switch (type) {
        case OBJECT_LINE:
            return "line";
        case OBJECT_TEXT:
            return "text";
        case OBJECT_POLYGON:
            return "polygon";
        case OBJECT_ELLIPSE:
            return "ellipse";
        default:
            return "unknown";
    }
}

// The lookup takes a signed index, so a stored value above 2147483647 reaches it as a negative
// number, while the returned PointRef keeps the unsigned original for messages.
PointRef pointRef(const VectorHandle& vector, uint32_t index)
{
    return {index, static_cast<const VectorPoint*>(vkGetItem(&vector.points, static_cast<int32_t>(index)))};
}

// Records the index and sets hasPen even when the lookup yields null, so that a dangling reference
// shows up in the output.
void attachPen(const VectorHandle& vector, DumpedObject& object, int32_t index)
{
    object.hasPen = true;
    object.penIndex = index;
    object.pen = static_cast<const PenDescriptor*>(vkGetItem(&vector.pens, index));
}

void attachBrush(const VectorHandle& vector, DumpedObject& object, int32_t index)
{
    object.hasBrush = true;
    object.brushIndex = index;
    object.brush = static_cast<const BrushDescriptor*>(vkGetItem(&vector.brushes, index));
}

// Gathers what the printers need about one object: the type in the header decides which item
// layout the header pointer is cast to, and the indexes in that item are then looked up in the
// vector's other arrays. A lookup that fails leaves a null in the result and does not stop the
// rest.
DumpedObject lookUpObject(const VectorHandle& vector, int32_t index)
{
    DumpedObject object{index, static_cast<const ObjectHeader*>(vkGetItem(&vector.objects, index)), {}};
    // The other fields keep their defaults here, so the printers test header before anything else.
    if (object.header == nullptr)
        return object;
    switch (object.header->type) {
        case OBJECT_LINE: {
            // The header is the start of the item, so the cast is valid only after the type has
            // been tested.
            const auto* line = reinterpret_cast<const LineItem*>(object.header);
            object.points = {{"from", pointRef(vector, line->a)}, {"to", pointRef(vector, line->b)}};
            attachPen(vector, object, line->pen);
            break;
        }
        case OBJECT_TEXT:
            object.text = reinterpret_cast<const TextItem*>(object.header);
            object.points = {{"at", pointRef(vector, object.text->position)}};
            if (const void* font = vkGetItem(&vector.fonts, object.text->font)) {
                FontDescriptor descriptor;
                // Copying the bytes out asks nothing of the alignment of the stored font; only its
                // charset is kept.
                std::memcpy(&descriptor, font, sizeof descriptor);
                object.charset = descriptor.font.charSet;
            }
            break;
        case OBJECT_POLYGON: {
            const auto* polygon = reinterpret_cast<const PolygonItem*>(object.header);
            // Corners are taken in stored order, and an index that occurs twice is listed twice,
            // so the outline can be followed from the output.
            for (const uint32_t corner : polygon->corners)
                object.points.push_back({"corners", pointRef(vector, corner)});
            attachPen(vector, object, polygon->pen);
            attachBrush(vector, object, polygon->brush);
            break;
        }
        case OBJECT_ELLIPSE:
            object.ellipse = reinterpret_cast<const EllipseItem*>(object.header);
            object.points = {{"centre", pointRef(vector, object.ellipse->centre)}};
            // A zero fullFigure marks an arc, and only then are start and end looked up. For a
            // whole figure they are left out, so they are not reported as missing either.
            if (object.ellipse->fullFigure == 0) {
                object.points.push_back({"start", pointRef(vector, object.ellipse->start)});
                object.points.push_back({"end", pointRef(vector, object.ellipse->end)});
            }
            attachPen(vector, object, object.ellipse->pen);
            attachBrush(vector, object, object.ellipse->brush);
            break;
        // An unknown type keeps only its header, because the layout of the rest of the item is not
        // known.
        default:
            break;
    }
    return object;
}

// The text's characters in UTF-8, from the code page of its font's charset.
std::string textOf(const DumpedObject& object, bool& missing)
{
    // Null means the item has no text at all, which differs from an empty string: the first sets
    // missing, the second gives an empty result with missing false. The flag is written on every
    // call, so callers need not reset it.
    const char* text = loadAddress(object.text->text);
    missing = text == nullptr;
    return missing ? std::string() : kernel::charsetTextToUtf8(text, object.charset);
}

// Text output.

std::string formatPoint(const PointRef& ref)
{
    // With index 7 and no such point this gives "missing (point 7)".
    if (ref.point == nullptr)
        return "missing (point " + std::to_string(ref.index) + ")";
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of "(" + a temporary.
    std::string text = "(";
    text += formatNumber(ref.point->x);
    text += ", ";
    text += formatNumber(ref.point->y);
    return text += ")";
}

// Joins style, width and colour: a PEN_DASH pen of width 2 begins "dash, width 2, ". A missing pen
// is described by its index instead, and must be handled first because the rest reads through the
// pointer.
std::string formatPen(const DumpedObject& object)
{
    if (object.pen == nullptr)
        return "missing (pen " + std::to_string(object.penIndex) + ")";
    const LogPen& pen = object.pen->pen;
    return styleWords(penStyleName(pen.style), pen.style) + ", width " + std::to_string(pen.width) + ", " +
           formatColour(pen.colour);
}

std::string formatBrush(const DumpedObject& object)
{
    if (object.brush == nullptr)
        return "missing (brush " + std::to_string(object.brushIndex) + ")";
    // The hatch is printed for every style, solid and hollow included, since the dump shows what
    // is stored and not only what has an effect.
    const LogBrush& brush = object.brush->brush;
    return styleWords(brushStyleName(brush.style), brush.style) + ", " + formatColour(brush.colour) +
           ", hatch " + styleWords(hatchName(brush.hatch), brush.hatch);
}

// Joins the points on one line, each led by its role where the role changes: a line gives "from P
// to Q", a polygon "corners P Q R" and so on.
std::string formatPoints(const DumpedObject& object)
{
    std::string out;
    const char* previous = nullptr;
    for (const auto& [role, ref] : object.points) {
        if (!out.empty())
            out += ' ';
        // "corners" repeats for each corner: name it once.
        if (previous == nullptr || std::string(previous) != role) {
            // The test above compares the characters and not the pointers, since equal literals
            // need not share one address.
            out += role;
            out += ' ';
        }
        out += formatPoint(ref);
        previous = role;
    }
    return out;
}

// Prints one object as a heading line with its points, followed by indented detail lines for
// whatever lookUpObject filled in. The checks on pointers and flags choose the lines, so a line
// object gets just a pen while a polygon gets pen and brush.
void printObject(std::FILE* out, const DumpedObject& object)
{
    std::fprintf(out, "object %d: ", object.index);
    if (object.header == nullptr) {
        std::fprintf(out, "missing\n");
        return;
    }
    const uint32_t type = object.header->type;
    std::fprintf(out, "%s", objectTypeName(type));
    // Types above OBJECT_ELLIPSE end here with their number. A new type with a higher number needs
    // this bound raised, here and in writeObject, or its details are not printed.
    if (type > OBJECT_ELLIPSE) {
        std::fprintf(out, " (type %u)\n", type);
        return;
    }
    if (object.ellipse != nullptr)
        std::fprintf(out, object.ellipse->fullFigure != 0 ? " (whole figure)" : " (arc)");
    std::fprintf(out, " %s\n", formatPoints(object).c_str());
    if (object.ellipse != nullptr)
        std::fprintf(out, "  radii: %s x %s\n", formatNumber(object.ellipse->radiusX).c_str(),
                     formatNumber(object.ellipse->radiusY).c_str());
    if (object.text != nullptr) {
        bool missing = false;
        const std::string text = textOf(object, missing);
        // The temporary from quoteUtf8 lives until the end of the whole statement, so its c_str()
        // is still valid while fprintf runs.
        std::fprintf(out, "  text:  %s\n", missing ? "missing" : quoteUtf8(text).c_str());
        std::fprintf(out, "  height %s, width %s, colour %s\n", formatNumber(object.text->height).c_str(),
                     formatNumber(object.text->width).c_str(), formatColour(object.text->colour).c_str());
    }
    if (object.hasPen)
        std::fprintf(out, "  pen:   %s\n", formatPen(object).c_str());
    if (object.hasBrush)
        std::fprintf(out, "  brush: %s\n", formatBrush(object).c_str());
}

// JSON output.

void writePoint(JsonWriter& json, float x, float y)
{
    json.beginArray(true);
    json.value(x);
    json.value(y);
    json.endArray();
}

// The index is written in both cases. A missing pen then has only "missing": true, so a reader of
// the JSON should look for that before style, width and colour.
void writePen(JsonWriter& json, const DumpedObject& object)
{
    json.key("pen");
    json.beginObject(true);
    json.field("index", object.penIndex);
    if (object.pen == nullptr) {
        json.field("missing", true);
    } else {
        const LogPen& pen = object.pen->pen;
        json.field("style", styleWords(penStyleName(pen.style), pen.style));
        json.field("width", pen.width);
        json.field("colour", formatColour(pen.colour));
    }
    json.endObject();
}

void writeBrush(JsonWriter& json, const DumpedObject& object)
{
    json.key("brush");
    json.beginObject(true);
    json.field("index", object.brushIndex);
    if (object.brush == nullptr) {
        json.field("missing", true);
    } else {
        const LogBrush& brush = object.brush->brush;
        json.field("style", styleWords(brushStyleName(brush.style), brush.style));
        json.field("colour", formatColour(brush.colour));
        json.field("hatch", styleWords(hatchName(brush.hatch), brush.hatch));
    }
    json.endObject();
}

// Serves lines and polygons, whose roles are dropped: the position in the array tells the points
// apart. A missing point is therefore written as null and not skipped; a line without its first
// point gives [null, [x, y]], and the second entry is still its end.
void writePoints(JsonWriter& json, const DumpedObject& object)
{
    json.key("points");
    json.beginArray(true);
    for (const auto& entry : object.points) {
        const PointRef& ref = entry.second;
        if (ref.point == nullptr)
            json.null();
        else
            writePoint(json, ref.point->x, ref.point->y);
    }
    json.endArray();
}

// Text positions and ellipse centres, starts and ends, each under its own key.
void writeNamedPoints(JsonWriter& json, const DumpedObject& object)
{
    // Each role becomes a key, which works because the roles of a text or an ellipse differ from
    // one another. A polygon would repeat the key "corners", so it goes through writePoints.
    for (const auto& [role, ref] : object.points) {
        json.key(role == std::string("at") ? "position" : role);
        if (ref.point == nullptr)
            json.null();
        else
            writePoint(json, ref.point->x, ref.point->y);
    }
}

// The JSON counterpart of printObject, with the same order of checks. Each early return closes the
// object first; otherwise the objects that follow would be nested inside this one.
void writeObject(JsonWriter& json, const DumpedObject& object)
{
    json.beginObject(true);
    json.field("index", object.index);
    if (object.header == nullptr) {
        json.field("missing", true);
        json.endObject();
        return;
    }
    const uint32_t type = object.header->type;
    json.field("type", objectTypeName(type));
    if (type > OBJECT_ELLIPSE) {
        json.field("typeNumber", type);
        json.endObject();
        return;
    }
    if (object.text != nullptr || object.ellipse != nullptr)
        writeNamedPoints(json, object);
    else
        writePoints(json, object);
    if (object.ellipse != nullptr) {
        // The sense is reversed from the stored field: fullFigure 0 gives "arc": true.
        json.field("arc", object.ellipse->fullFigure == 0);
        json.field("radiusX", object.ellipse->radiusX);
        json.field("radiusY", object.ellipse->radiusY);
    }
    if (object.text != nullptr) {
        bool missing = false;
        const std::string text = textOf(object, missing);
        // An absent text becomes null and an empty one an empty string, so the two stay distinct.
        // Utf8Text marks the bytes as UTF-8, which textOf has already made them.
        if (missing)
            json.nullField("text");
        else
            json.field("text", Utf8Text{text});
        json.field("height", object.text->height);
        json.field("width", object.text->width);
        json.field("colour", formatColour(object.text->colour));
    }
    if (object.hasPen)
        writePen(json, object);
    if (object.hasBrush)
        writeBrush(json, object);
    json.endObject();
}

}  // namespace

// Prints the vector's own values, then looks up and prints one object at a time, so no list of
// looked-up objects is held.
void printVectorText(std::FILE* out, const std::string& path, const VectorHandle& vector)
{
    std::fprintf(out, "file:       %s\n", path.c_str());
    std::fprintf(out, "extent:     (%s, %s) to (%s, %s)\n", formatNumber(vector.extentMin.x).c_str(),
                 formatNumber(vector.extentMin.y).c_str(), formatNumber(vector.extentMax.x).c_str(),
                 formatNumber(vector.extentMax.y).c_str());
    std::fprintf(out, "background: %s\n", formatColour(vector.background).c_str());
    std::fprintf(out, "objects:    %d\n", vector.objects.count);
    for (int32_t i = 0; i < vector.objects.count; ++i)
        printObject(out, lookUpObject(vector, i));
}

// Writes the same content as printVectorText as one JSON object. The writer appends to the string
// out, which is emptied into the file as the objects go by.
void printVectorJson(std::FILE* file, const std::string& path, const VectorHandle& vector)
{
    std::string out;
    JsonWriter json(out);
    json.beginObject();
    json.field("file", path);
    json.key("extent");
    json.beginObject(true);
    json.key("min");
    writePoint(json, vector.extentMin.x, vector.extentMin.y);
    json.key("max");
    writePoint(json, vector.extentMax.x, vector.extentMax.y);
    json.endObject();
    json.field("background", formatColour(vector.background));
    json.key("objects");
    json.beginArray();
    for (int32_t i = 0; i < vector.objects.count; ++i) {
        writeObject(json, lookUpObject(vector, i));
        // Flushing after each object keeps at most one object's text in memory, plus the opening
        // fields the first time. Since out is cleared under the writer, JsonWriter must keep its
        // nesting and comma state apart from that string.
        std::fputs(out.c_str(), file);
        out.clear();
    }
    json.endArray();
    json.endObject();
    // Writes the closing brackets, and for a vector without objects the whole document.
    std::fputs(out.c_str(), file);
}

// Parses the command line, loads the file into a local vector and prints it in the chosen form.
// Parsing starts at argument 2, after the program and command names.
int runDump(int argc, char** argv)
{
    const ArgumentSpec accepted{{}, {"--json"}};
    std::string error;
    const auto arguments = parseArguments(argc, argv, 2, accepted, error);
    if (!arguments)
        return usageError("dump", error);
    // Tested before the number of files, so that "dump --help" works without a FILE.
    if (arguments->help) {
        std::fputs(DUMP_HELP, stdout);
        return EXIT_OK;
    }
    if (arguments->positional.size() != 1)
        return usageError("dump", "expects exactly one FILE");

    const std::string& path = arguments->positional.front();
    VectorHandle vector{};
    // The vector is initialised before the load and freed on both ways out below, after a failed
    // load as well as after printing.
    vkInit(&vector);
    LoadRequest request{};
    request.fileName = path.c_str();
    request.vector = &vector;
    const int32_t result = fltLoad(&request);
    if (result != FLT_SUCCESS) {
        vkFree(&vector);
        reportError(path + ": " + describeResult(result, ResultContext::Load));
        return EXIT_FAILED;
    }
    if (arguments->has("--json"))
        printVectorJson(stdout, path, vector);
    else
        printVectorText(stdout, path, vector);
    // Must come after the printing, which reads points, pens and text through pointers into the
    // vector.
    vkFree(&vector);
    return EXIT_OK;
}

}  // namespace cgmtool
