// WebCGM application structure attributes, typed.
//
// The reader hands each APPLICATION STRUCTURE ATTRIBUTE over as its type and
// its data record's values as text, one value after another apart by tabs
// (strings as their characters, numbers in decimal, an enumeration as its
// number). parseAttribute turns one of them into a typed record, checking the
// count and the form of every value against what WebCGM 2.1 encodes:
//
//   linkuri        one member of three strings: the destination, a
//                  description (may be empty) and a behaviour (may be empty)
//   screentip, name, layername, layerdesc, content
//                  one member of one string
//   region         a region type (1 rectangle, 2 ellipse, 3 polygon,
//                  4 continuous polybezier), then the points in VDC
//   viewcontext    four VDC values: two corners
//   visibility, interactivity
//                  an enumeration (0 off, 1 on); "off" and "on" are taken too
//
// Since the values are joined by tabs, a string holding a tab cannot be told
// from two strings: such a value has the wrong count and is refused.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct CgmStructure;

namespace webcgm {

struct Point {
    double x = 0;
    double y = 0;
};

// Where a link's destination is shown: the reserved picture behaviours, a
// frame target name (begins with a letter), nothing given, or anything else.
enum class LinkBehaviour { Unspecified, Replace, Blank, Self, Parent, Top, NamedFrame, Invalid };

struct LinkUri {
    std::string uri;
    std::string description;
    std::string behaviourText;  // as given: the frame's name for NamedFrame
    LinkBehaviour behaviour = LinkBehaviour::Unspecified;
};

enum class RegionType { Rectangle = 1, Ellipse = 2, Polygon = 3, Polybezier = 4 };

// Rectangle: two corners. Ellipse: the centre and the two conjugate diameter
// ends. Polygon: three or more vertices. Polybezier: 3n+1 points, n >= 1.
struct Region {
    RegionType type = RegionType::Rectangle;
    std::vector<Point> points;
};

struct ViewContext {
    Point first;
    Point second;
};

struct ScreenTip {
    std::string text;
};
struct Name {
    std::string text;
};
struct LayerName {
    std::string text;
};
struct LayerDesc {
    std::string text;
};
struct Content {
    std::string text;
};
struct Visibility {
    bool on = true;
};
struct Interactivity {
    bool on = true;
};

using AttributeValue = std::variant<LinkUri, ScreenTip, Region, ViewContext, LayerName, LayerDesc, Visibility,
                                    Interactivity, Name, Content>;

enum class AttributeFault {
    None,
    UnknownType,    // not an attribute WebCGM defines
    WrongCount,     // more or fewer values than the attribute holds
    NotANumber,     // a coordinate that is not a finite decimal number
    BadRegionType,  // a region type other than 1 to 4
    BadPointCount,  // a region's points do not fit its type
    BadSwitch,      // visibility or interactivity neither on nor off
    EmptyUri,       // a link without a destination
};

struct ParsedAttribute {
    AttributeFault fault = AttributeFault::None;
    AttributeValue value;  // meaningful when fault is None

    bool ok() const { return fault == AttributeFault::None; }
};

ParsedAttribute parseAttribute(std::string_view type, std::string_view values);

// A short phrase for the fault, for messages.
const char* faultText(AttributeFault fault);

const char* behaviourName(LinkBehaviour behaviour);
const char* regionTypeName(RegionType type);

// One refused attribute: its type, its text and why.
struct RefusedAttribute {
    std::string type;
    std::string values;
    AttributeFault fault = AttributeFault::None;
};

// Everything a structure says about itself, from the header fields the
// reader fills (id, type, name, layer, visibility) and its kept attributes.
// The reader keeps a value whole or not at all (attributesDropped), so each
// is parsed as the file gave it.
struct StructureAttributes {
    std::string id;
    std::string type;
    std::string name;
    std::string layerName;
    std::string layerDesc;
    std::string screenTip;  // the last one given
    std::string content;
    bool visible = true;
    bool interactive = true;
    bool interactivityGiven = false;
    std::vector<LinkUri> links;
    std::vector<Region> regions;
    std::vector<ViewContext> viewContexts;
    std::vector<RefusedAttribute> refused;
    int attributesDropped = 0;  // past what the reader keeps of one structure
};

StructureAttributes collectAttributes(const CgmStructure& structure);

}  // namespace webcgm
