// cgmtool structure --xcf: the structure tree as a WebCGM 2.1 XML Companion
// File. Each application structure becomes the element of its type (layer,
// grobject, para, subpara; another type is written as a grobject), with its
// attributes as the companion file names them and its links as linkuri
// elements. Visibility is written where it differs from the enclosing
// structure's, as the metafile inherits it. An XML attribute holds one
// region: the first of a structure's regions, as its type number and
// coordinates apart by spaces.
#include <filesystem>

#include "tools/structure_output.h"
#include "tools/text_format.h"

namespace cgmtool {

namespace {

// Turns the structure tree into an XML document by walking each picture from its roots and nesting
// elements as the structures nest. XcfWriter collects the text in one string, and values reach it
// through attribute, which escapes them with xmlAttributeText. Visibility is handed down the
// recursion, so that an element states it only where it changes. Pictures get no element of their
// own: their roots follow one another directly under webcgm.
constexpr const char* XCF_HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE webcgm SYSTEM \"http://docs.oasis-open.org/webcgm/v2.1/webcgm21.dtd\">\n";
constexpr const char* XCF_NAMESPACE = "http://www.cgmopen.org/schema/webcgm/";

// Takes the byte as a code point up to 0xFF, so two bytes suffice. For 0xE9 the first is 0xC0 | 3
// = 0xC3 and the second 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, unsigned char byte)
{
    if (byte < 0x80) {
        out += static_cast<char>(byte);
        return;
    }
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

// The match is exact, including case, and an empty type also becomes a grobject. The result is a
// string literal, so it stays valid after type is gone.
const char* elementOf(const std::string& type)
{
    for (const char* known : {"layer", "grobject", "para", "subpara"})
        if (type == known)
            return known;
    return "grobject";
}

// Puts spaces between the numbers and none in front, because text is empty only before the first.
std::string numbers(std::initializer_list<double> values)
{
    std::string text;
    for (const double value : values)
        text += (text.empty() ? "" : " ") + formatNumber(static_cast<float>(value));
    return text;
}

// Type number first, then x and y of each point: two points give five numbers in all.
std::string regionText(const webcgm::Region& region)
{
    std::string text = std::to_string(static_cast<int>(region.type));
    for (const webcgm::Point& p : region.points)
        text += " " + numbers({p.x, p.y});
    return text;
}

class XcfWriter {
public:
    explicit XcfWriter(const StructureReport& report) : report_(report) {}

    // Roots have no enclosing structure and are compared with visible, so a visible root gets no
    // visibility attribute and a hidden one gets off.
    std::string write()
    {
        out_ = XCF_HEAD;
        out_ += "<webcgm version=\"2.1\"";
        attribute("filename", std::filesystem::path(report_.path).filename().string());
        attribute("xmlns", XCF_NAMESPACE);
        out_ += ">\n";
        for (const structure::Picture& picture : report_.tree->pictures)
            for (const int32_t root : picture.roots)
                writeNode(picture, root, 1, true);
        out_ += "</webcgm>\n";
        return out_;
    }

private:
    // Escapes the value itself, so callers pass raw text; escaping it beforehand would turn an
    // ampersand into a doubly escaped one. The name is written as it stands.
    void attribute(const char* name, std::string_view value)
    {
        out_ += " ";
        out_ += name;
        out_ += "=\"" + xmlAttributeText(value) + "\"";
    }

    void optionalAttribute(const char* name, const std::string& value)
    {
        if (!value.empty())
            attribute(name, value);
    }

    void writeNode(const structure::Picture& picture, int32_t index, int indent, bool parentVisible)
    {
        const structure::StructureNode& node = picture.nodes[static_cast<size_t>(index)];
        const webcgm::StructureAttributes& a = node.attributes;
        const std::string element = elementOf(a.type);
        // Tested on the element and not on the type, so that the attributes always suit the tag
        // that was written.
        const bool layer = element == "layer";
        const std::string pad(2 * indent, ' ');
        out_ += pad + "<" + element;
        attribute("apsid", a.id);
        if (layer) {
            optionalAttribute("layername", a.layerName);
            optionalAttribute("layerdesc", a.layerDesc);
        } else {
            optionalAttribute("name", a.name);
            optionalAttribute("screentip", a.screenTip);
            if (!a.regions.empty())
                attribute("region", regionText(a.regions.front()));
            // Only the first view context is written, as with regions, because the attribute
            // appears once per element.
            if (!a.viewContexts.empty()) {
                const webcgm::ViewContext& view = a.viewContexts.front();
                attribute("viewcontext", numbers({view.first.x, view.first.y, view.second.x, view.second.y}));
            }
            if (element == "para" || element == "subpara")
                optionalAttribute("content", a.content);
        }
        // A hidden object in a visible layer gets off, its hidden child gets nothing, and a
        // visible child of that one gets on.
        if (a.visible != parentVisible)
            attribute("visibility", a.visible ? "on" : "off");
        if (a.interactivityGiven)
            attribute("interactivity", a.interactive ? "on" : "off");
        // Layers get no linkuri elements, so a layer without children closes as an empty element
        // whatever links it has.
        const bool links = !layer && !a.links.empty();
        if (!links && node.children.empty()) {
            out_ += "/>\n";
            return;
        }
        out_ += ">\n";
        if (!layer)
            for (const webcgm::LinkUri& link : a.links) {
                out_ += pad + "  <linkuri";
                attribute("uri", link.uri);
                optionalAttribute("desc", link.description);
                optionalAttribute("behavior", link.behaviourText);
                out_ += "/>\n";
            }
        // Passes on this structure's own visibility, the value its children are compared with.
        for (const int32_t child : node.children)
            writeNode(picture, child, indent + 1, a.visible);
        out_ += pad + "</" + element + ">\n";
    }

    const StructureReport& report_;
    std::string out_;
};

}  // namespace

// Tab and line breaks become references because an XML parser turns raw ones in an attribute value
// into spaces.
std::string xmlAttributeText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                // Drops the control characters below 0x20 that have no case above. Bytes from 0x80
                // on become two bytes of UTF-8.
                if (byte >= 0x20)
                    appendUtf8(out, byte);
        }
    }
    return out;
}

std::string structureXcf(const StructureReport& report)
{
    return XcfWriter(report).write();
}

}  // namespace cgmtool
