// cgmtool structure's text and JSON.
#include "tools/structure_output.h"

#include "tools/json_writer.h"
#include "tools/text_format.h"

namespace cgmtool {

namespace {

using structure::Box;
using structure::Picture;
using structure::StructureNode;

// Coordinates to float precision, as the host's vector holds them.
std::string number(double value)
{
    return formatNumber(static_cast<float>(value));
}

std::string point(double x, double y)
{
    return "(" + number(x) + ", " + number(y) + ")";
}

// Gives the left bottom corner first, then the right top one; pixelText starts at the top instead,
// so the two orders must not be mixed up.
std::string boxText(const Box& box)
{
    return point(box.left, box.bottom) + " to " + point(box.right, box.top);
}

std::string pixelText(const structure::PixelBox& box)
{
    return point(box.left, box.top) + " to " + point(box.right, box.bottom);
}

// ---- text ------------------------------------------------------------------------

class TextTree {
public:
    // Keeps a reference, so the report has to live as long as this object. structureText builds
    // the object and calls write in one expression.
    TextTree(const StructureReport& report) : report_(report) {}

    // Appends to out_ without clearing it, so one object serves for one call.
    std::string write()
    {
        out_ += "file: " + quoteText(report_.path) + "\n";
        out_ +=
            "image: " + std::to_string(report_.width) + " x " + std::to_string(report_.height) + " pixels\n";
        for (const Picture& picture : report_.tree->pictures)
            writePicture(picture);
        return out_;
    }

private:
    // The indent counts levels of two spaces: level 3 starts after six spaces.
    void line(int indent, const std::string& text) { out_ += std::string(2 * indent, ' ') + text + "\n"; }

    // Has three outcomes: a box with nothing drawn gets a fixed phrase, a box that pixelBox cannot
    // place gets its VDC corners alone, and any other gets both. The early return keeps empty
    // corners from being printed as coordinates.
    void writeBounds(int indent, const Box& box)
    {
        if (box.empty()) {
            line(indent, "bounds: nothing drawn");
            return;
        }
        std::string text = "bounds: " + boxText(box);
        if (const auto pixels = structure::pixelBox(*report_.tree, report_.width, report_.height, box))
            text += ", pixels " + pixelText(*pixels);
        line(indent, text);
    }

    // Roots are written at level 1, beside the picture's own bounds. They are positions in this
    // picture's nodes, so the picture travels along with each index.
    void writePicture(const Picture& picture)
    {
        line(0, "picture " + quoteText(picture.name));
        writeBounds(1, picture.bounds);
        for (const int32_t root : picture.roots)
            writeNode(picture, root, 1);
    }

    // Writes a structure before its children and calls itself one level deeper for each child, so
    // the indentation shows the nesting and the stack grows with its depth.
    void writeNode(const Picture& picture, int32_t index, int indent)
    {
        const StructureNode& node = picture.nodes[static_cast<size_t>(index)];
        const webcgm::StructureAttributes& a = node.attributes;
        // A structure without a type still needs a leading word. The identifier follows even when
        // it is empty, and only hidden structures get a mark, so no mark means visible.
        std::string head = a.type.empty() ? "structure" : a.type;
        head += " " + quoteText(a.id);
        if (!a.visible)
            head += " hidden";
        line(indent, head);
        const int inner = indent + 1;
        // Empty attributes get no line here, whereas the JSON writes them as empty strings.
        if (!a.name.empty())
            line(inner, "name: " + quoteText(a.name));
        if (!node.layer.empty())
            line(inner, "layer: " + quoteText(node.layer));
        if (!a.layerDesc.empty())
            line(inner, "layer description: " + quoteText(a.layerDesc));
        if (!a.screenTip.empty())
            line(inner, "screentip: " + quoteText(a.screenTip));
        if (!a.content.empty())
            line(inner, "content: " + quoteText(a.content));
        // The flag separates a stated value from a default: without it, no line suggests that the
        // metafile said on or off.
        if (a.interactivityGiven)
            line(inner, std::string("interactivity: ") + (a.interactive ? "on" : "off"));
        // All three parts are written even when empty, so that their position tells which is
        // which.
        for (const webcgm::LinkUri& link : a.links)
            line(inner, "link: " + quoteText(link.uri) + " " + quoteText(link.description) + " " +
                            quoteText(link.behaviourText));
        // One line holds the whole region: the name of its type, then its points in stored order.
        for (const webcgm::Region& region : a.regions) {
            std::string text = std::string("region: ") + webcgm::regionTypeName(region.type);
            for (const webcgm::Point& p : region.points)
                text += " " + point(p.x, p.y);
            line(inner, text);
        }
        for (const webcgm::ViewContext& view : a.viewContexts)
            line(inner, "view context: " + point(view.first.x, view.first.y) + " to " +
                            point(view.second.x, view.second.y));
        for (const webcgm::RefusedAttribute& refused : a.refused)
            line(inner, "refused " + quoteText(refused.type) + " " + quoteText(refused.values) + ": " +
                            webcgm::faultText(refused.fault));
        if (a.attributesDropped > 0)
            line(inner, std::to_string(a.attributesDropped) +
                            " more attributes not kept (past 64 attributes, or 64 KiB of text each)");
        // Written for each structure, also when the count is zero, unlike the optional lines
        // above.
        line(inner, "primitives: " + std::to_string(node.primitives));
        writeBounds(inner, node.bounds);
        // Children come after all of the structure's own lines, so nothing of the parent appears
        // below them.
        for (const int32_t child : node.children)
            writeNode(picture, child, inner);
    }

    const StructureReport& report_;
    std::string out_;
};

// ---- JSON --------------------------------------------------------------------------

class JsonTree {
public:
    JsonTree(const StructureReport& report) : report_(report), json_(out_) {}

    // Each begin call has to be matched by its end call in reverse order. The final newline goes
    // straight into out_ once the outermost object is closed.
    std::string write()
    {
        json_.beginObject();
        json_.field("file", report_.path);
        json_.key("image");
        json_.beginObject(true);
        json_.field("width", report_.width);
        json_.field("height", report_.height);
        json_.endObject();
        json_.key("pictures");
        json_.beginArray();
        for (const Picture& picture : report_.tree->pictures)
            writePicture(picture);
        json_.endArray();
        json_.endObject();
        out_ += "\n";
        return out_;
    }

private:
    // Writes both keys in all cases, with null for a missing box, so programs can read them
    // without testing for presence. The two are decided separately: a box with VDC bounds can
    // still have null pixelBounds.
    void writeBounds(const Box& box)
    {
        json_.key("bounds");
        if (box.empty()) {
            json_.null();
        } else {
            json_.beginObject(true);
            // Narrowed to float like the text output, so both formats start from the same values.
            json_.field("left", static_cast<float>(box.left));
            json_.field("bottom", static_cast<float>(box.bottom));
            json_.field("right", static_cast<float>(box.right));
            json_.field("top", static_cast<float>(box.top));
            json_.endObject();
        }
        json_.key("pixelBounds");
        const auto pixels = structure::pixelBox(*report_.tree, report_.width, report_.height, box);
        if (!pixels) {
            json_.null();
            return;
        }
        // Pixel corners are listed top before bottom, the reverse of the VDC bounds above; the
        // keys, not the order, tell them apart.
        json_.beginObject(true);
        json_.field("left", static_cast<float>(pixels->left));
        json_.field("top", static_cast<float>(pixels->top));
        json_.field("right", static_cast<float>(pixels->right));
        json_.field("bottom", static_cast<float>(pixels->bottom));
        json_.endObject();
    }

    // A point is an array of two numbers, x first, without keys. Extents, regions and view
    // contexts all share this form.
    void writePoint(double x, double y)
    {
        json_.beginArray(true);
        json_.value(static_cast<float>(x));
        json_.value(static_cast<float>(y));
        json_.endArray();
    }

    void writePicture(const Picture& picture)
    {
        json_.beginObject();
        json_.field("name", picture.name);
        json_.key("extent");
        // Four zeros stand for no extent and become null. One coordinate other than zero is
        // enough: corners (0, 0) and (100, 50) count as given because extentMax.x is 100.
        const bool given = picture.extentMin.x != 0 || picture.extentMin.y != 0 || picture.extentMax.x != 0 ||
                           picture.extentMax.y != 0;
        if (given) {
            json_.beginArray(true);
            writePoint(picture.extentMin.x, picture.extentMin.y);
            writePoint(picture.extentMax.x, picture.extentMax.y);
            json_.endArray();
        } else {
            json_.null();
        }
        writeBounds(picture.bounds);
        json_.key("structures");
        json_.beginArray();
        // Only roots start here; deeper structures are reached through the children of each node,
        // which nests them inside their parent's object.
        for (const int32_t root : picture.roots)
            writeNode(picture, root);
        json_.endArray();
        json_.endObject();
    }

    // Writes the behaviour twice: as the text kept with the link, and as the name of the value
    // held in link.behaviour. No links give an empty array, not null.
    void writeLinks(const std::vector<webcgm::LinkUri>& links)
    {
        json_.key("links");
        json_.beginArray();
        for (const webcgm::LinkUri& link : links) {
            json_.beginObject(true);
            json_.field("uri", link.uri);
            json_.field("description", link.description);
            json_.field("behaviour", link.behaviourText);
            json_.field("behaviourKind", webcgm::behaviourName(link.behaviour));
            json_.endObject();
        }
        json_.endArray();
    }

    // Points are nested arrays, so a region with three points holds three pairs and not six loose
    // numbers.
    void writeRegions(const std::vector<webcgm::Region>& regions)
    {
        json_.key("regions");
        json_.beginArray();
        for (const webcgm::Region& region : regions) {
            json_.beginObject(true);
            json_.field("type", webcgm::regionTypeName(region.type));
            json_.key("points");
            json_.beginArray(true);
            for (const webcgm::Point& p : region.points)
                writePoint(p.x, p.y);
            json_.endArray();
            json_.endObject();
        }
        json_.endArray();
    }

    // Each context is a pair of points, first and then second, with their order kept as stored.
    void writeViewContexts(const std::vector<webcgm::ViewContext>& views)
    {
        json_.key("viewContexts");
        json_.beginArray();
        for (const webcgm::ViewContext& view : views) {
            json_.beginArray(true);
            writePoint(view.first.x, view.first.y);
            writePoint(view.second.x, view.second.y);
            json_.endArray();
        }
        json_.endArray();
    }

    // Keeps the refused values beside the reason, so a program can show what was given as well as
    // why it was not taken.
    void writeRefused(const std::vector<webcgm::RefusedAttribute>& refused)
    {
        json_.key("refused");
        json_.beginArray();
        for (const webcgm::RefusedAttribute& attribute : refused) {
            json_.beginObject(true);
            json_.field("type", attribute.type);
            json_.field("values", attribute.values);
            json_.field("reason", webcgm::faultText(attribute.fault));
            json_.endObject();
        }
        json_.endArray();
    }

    // Writes the same keys for each structure, whatever it holds, and then nests its children by
    // calling itself. The index has to be a position in the nodes of this same picture; the cast
    // only changes its type.
    void writeNode(const Picture& picture, int32_t index)
    {
        const StructureNode& node = picture.nodes[static_cast<size_t>(index)];
        const webcgm::StructureAttributes& a = node.attributes;
        json_.beginObject();
        json_.field("id", a.id);
        json_.field("type", a.type);
        json_.field("name", a.name);
        json_.field("layer", node.layer);
        json_.field("layerName", a.layerName);
        json_.field("layerDesc", a.layerDesc);
        json_.field("screentip", a.screenTip);
        json_.field("content", a.content);
        json_.field("visible", a.visible);
        // Three states: true or false when the metafile gives interactivity, null when it does
        // not.
        json_.key("interactive");
        if (a.interactivityGiven)
            json_.value(a.interactive);
        else
            json_.null();
        // Taken from the node and not counted by this recursion, which carries no level of its
        // own.
        json_.field("depth", node.depth);
        json_.field("primitives", node.primitives);
        writeLinks(a.links);
        writeRegions(a.regions);
        writeViewContexts(a.viewContexts);
        writeRefused(a.refused);
        json_.field("attributesDropped", static_cast<int32_t>(a.attributesDropped));
        writeBounds(node.bounds);
        json_.key("children");
        json_.beginArray();
        for (const int32_t child : node.children)
            writeNode(picture, child);
        json_.endArray();
        json_.endObject();
    }

    const StructureReport& report_;
    std::string out_;
    // Writes into out_, so it has to be declared after it: members are constructed in the order of
    // declaration, whatever the order in the constructor's list.
    JsonWriter json_;
};

}  // namespace

// The temporary writer lives until the end of the expression, and the text is returned by value,
// so nothing refers to the report afterwards.
std::string structureText(const StructureReport& report)
{
    return TextTree(report).write();
}

std::string structureJson(const StructureReport& report)
{
    return JsonTree(report).write();
}

}  // namespace cgmtool
