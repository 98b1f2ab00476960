/*
 * Turns the text of application structure attributes into typed records and gathers one
 * structure's records into a StructureAttributes. parseAttribute splits the values at tabs, finds
 * the parser for the type in a table and returns either a value or the fault that refused it.
 * collectAttributes starts from the structure's header fields, then runs its attributes through
 * parseAttribute in order: Collector folds in those that parse, and the others are listed with
 * their text and fault.
 */
#include "structure/webcgm_attributes.h"

#include <charconv>
#include <cmath>

#include "reader/output/output.h"

namespace webcgm {

namespace {

// Cuts at each tab, so n tabs give n + 1 fields and the result is never empty: an empty text gives
// one empty field, which lets region() read fields[0] unchecked. The fields are views into
// `values` and must not outlive its characters.
std::vector<std::string_view> splitValues(std::string_view values)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = values.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(values.substr(start));
            return fields;
        }
        fields.push_back(values.substr(start, tab - start));
        start = tab + 1;
    }
}

// A finite decimal number spanning the whole field.
bool readNumber(std::string_view field, double* number)
{
    if (field.empty())
        return false;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, *number);
    // from_chars stops without an error at the first character it cannot use, so "12x" is caught
    // by stop == end. It also accepts "inf" and "nan", which isfinite turns down.
    return error == std::errc{} && stop == end && std::isfinite(*number);
}

// Reads x, y pairs from `first` on. A lone last field would be passed over without a fault, so
// callers check the count beforehand. On failure the points read so far stay in `points`.
bool readPoints(const std::vector<std::string_view>& fields, size_t first, std::vector<Point>* points)
{
    for (size_t i = first; i + 1 < fields.size(); i += 2) {
        Point point;
        if (!readNumber(fields[i], &point.x) || !readNumber(fields[i + 1], &point.y))
            return false;
        points->push_back(point);
    }
    return true;
}

ParsedAttribute refused(AttributeFault fault)
{
    return ParsedAttribute{fault, {}};
}

template <typename Text>
ParsedAttribute oneString(const std::vector<std::string_view>& fields)
{
    if (fields.size() != 1)
        return refused(AttributeFault::WrongCount);
    return ParsedAttribute{AttributeFault::None, Text{std::string(fields[0])}};
}

// Reserved names match exactly, case included, so "_Blank" goes on to the first-letter test and is
// Invalid. Invalid is no fault: linkUri keeps such a link, with its text as given.
LinkBehaviour behaviourOf(std::string_view text)
{
    static constexpr struct {
        std::string_view text;
        LinkBehaviour behaviour;
    } RESERVED[] = {{"_replace", LinkBehaviour::Replace},
                    {"_blank", LinkBehaviour::Blank},
                    {"_self", LinkBehaviour::Self},
                    {"_parent", LinkBehaviour::Parent},
                    {"_top", LinkBehaviour::Top}};
    // Must come before text[0] is read below.
    if (text.empty())
        return LinkBehaviour::Unspecified;
    for (const auto& reserved : RESERVED)
        if (text == reserved.text)
            return reserved.behaviour;
    const char first = text[0];
    const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    return letter ? LinkBehaviour::NamedFrame : LinkBehaviour::Invalid;
}

ParsedAttribute linkUri(const std::vector<std::string_view>& fields)
{
    // Empty members still need their tabs: a destination followed by two tabs is three fields, a
    // destination alone is refused.
    if (fields.size() != 3)
        return refused(AttributeFault::WrongCount);
    if (fields[0].empty())
        return refused(AttributeFault::EmptyUri);
    LinkUri link{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                 behaviourOf(fields[2])};
    return ParsedAttribute{AttributeFault::None, std::move(link)};
}

bool pointCountFits(RegionType type, size_t count)
{
    switch (type) {
        case RegionType::Rectangle:
            return count == 2;
        case RegionType::Ellipse:
            return count == 3;
        case RegionType::Polygon:
            return count >= 3;
        case RegionType::Polybezier:
            // The first curve takes four points and each further one three, so 4, 7 and 10 fit
            // while 5 and 6 do not. The lower bound rules out a single point, which the remainder
            // alone would let through.
            return count >= 4 && (count - 1) % 3 == 0;
    }
    return false;
}

// Checks the type, then the count, then the coordinates; the first to fail names the fault. The
// fields 1, 0, 0, 10, 5 are type 1 and four coordinates, hence two points: a rectangle.
ParsedAttribute region(const std::vector<std::string_view>& fields)
{
    double code = 0;
    if (!readNumber(fields[0], &code))
        return refused(AttributeFault::NotANumber);
    // Makes sure that the cast below gives a named RegionType: "2.0" is an ellipse, "2.5" and "5"
    // are refused.
    if (code != std::floor(code) || code < 1 || code > 4)
        return refused(AttributeFault::BadRegionType);
    Region parsed{static_cast<RegionType>(static_cast<int>(code)), {}};
    const size_t coordinates = fields.size() - 1;
    if (coordinates % 2 != 0 || !pointCountFits(parsed.type, coordinates / 2))
        return refused(AttributeFault::BadPointCount);
    if (!readPoints(fields, 1, &parsed.points))
        return refused(AttributeFault::NotANumber);
    return ParsedAttribute{AttributeFault::None, std::move(parsed)};
}

ParsedAttribute viewContext(const std::vector<std::string_view>& fields)
{
    if (fields.size() != 4)
        return refused(AttributeFault::WrongCount);
    std::vector<Point> corners;
    if (!readPoints(fields, 0, &corners))
        return refused(AttributeFault::NotANumber);
    // Four fields read without a fault are exactly two points, so both indexes exist.
    return ParsedAttribute{AttributeFault::None, ViewContext{corners[0], corners[1]}};
}

// An enumeration written as its number, or the words the reader also takes.
template <typename Switch>
ParsedAttribute onOff(const std::vector<std::string_view>& fields)
{
    if (fields.size() != 1)
        return refused(AttributeFault::WrongCount);
    const std::string_view value = fields[0];
    // Compared as text, not as a number: "1.0" and "ON" end as BadSwitch.
    if (value == "1" || value == "on")
        return ParsedAttribute{AttributeFault::None, Switch{true}};
    if (value == "0" || value == "off")
        return ParsedAttribute{AttributeFault::None, Switch{false}};
    return refused(AttributeFault::BadSwitch);
}

using Parser = ParsedAttribute (*)(const std::vector<std::string_view>&);

// Searched from the top for an exact match, case included. A new type needs an entry here, its
// record in AttributeValue and an overload in Collector.
constexpr struct {
    std::string_view type;
    Parser parse;
} PARSERS[] = {
    {"linkuri", linkUri},
    {"screentip", oneString<ScreenTip>},
    {"region", region},
    {"viewcontext", viewContext},
    {"layername", oneString<LayerName>},
    {"layerdesc", oneString<LayerDesc>},
    {"visibility", onOff<Visibility>},
    {"interactivity", onOff<Interactivity>},
    {"name", oneString<Name>},
    {"content", oneString<Content>},
};

std::string textOf(const char* field)
{
    // Building a std::string from a null pointer is undefined, so null becomes empty text here.
    return field == nullptr ? std::string() : std::string(field);
}

// Folds one parsed attribute into what the structure says about itself.
struct Collector {
    StructureAttributes* into;

    // std::visit needs an overload for each alternative of AttributeValue. Links, regions and view
    // contexts add up in order; for the others the last one given wins. Strings are moved out, so
    // the parsed value is spent afterwards.
    void operator()(LinkUri& link) { into->links.push_back(std::move(link)); }
    void operator()(ScreenTip& tip) { into->screenTip = std::move(tip.text); }
    void operator()(Region& region) { into->regions.push_back(std::move(region)); }
    void operator()(ViewContext& view) { into->viewContexts.push_back(view); }
    void operator()(LayerName& layer) { into->layerName = std::move(layer.text); }
    void operator()(LayerDesc& desc) { into->layerDesc = std::move(desc.text); }
    void operator()(Visibility& visibility) { into->visible = visibility.on; }
    void operator()(Interactivity& interactivity)
    {
        into->interactive = interactivity.on;
        // Tells an attribute that says "on" from the default, which is on too.
        into->interactivityGiven = true;
    }
    void operator()(Name& name) { into->name = std::move(name.text); }
    void operator()(Content& content) { into->content = std::move(content.text); }
};

}  // namespace

// The parsers copy what they keep, so the result does not depend on `type` or `values` living on.
ParsedAttribute parseAttribute(std::string_view type, std::string_view values)
{
    for (const auto& parser : PARSERS)
        if (type == parser.type)
            return parser.parse(splitValues(values));
    return refused(AttributeFault::UnknownType);
}

// Names in the order of the enumerations.
constexpr const char* FAULT_TEXTS[] = {"none",
                                       "unknown attribute",
                                       "wrong number of values",
                                       "a value is not a number",
                                       "unknown region type",
                                       "points do not fit the region type",
                                       "neither on nor off",
                                       "link without a destination"};
constexpr const char* BEHAVIOUR_NAMES[] = {"unspecified", "_replace", "_blank", "_self",
                                           "_parent",     "_top",     "frame",  "invalid"};
constexpr const char* REGION_TYPE_NAMES[] = {"rectangle", "ellipse", "polygon", "polybezier"};

const char* faultText(AttributeFault fault)
{
    // The index is not checked: the table needs one entry for each enumerator, in the same order.
    return FAULT_TEXTS[static_cast<size_t>(fault)];
}

const char* behaviourName(LinkBehaviour behaviour)
{
    return BEHAVIOUR_NAMES[static_cast<size_t>(behaviour)];
}

const char* regionTypeName(RegionType type)
{
    // RegionType starts at 1, so Polygon, which is 3, reads entry 2.
    return REGION_TYPE_NAMES[static_cast<size_t>(type) - 1];
}

StructureAttributes collectAttributes(const CgmStructure& structure)
{
    StructureAttributes collected;
    collected.id = textOf(structure.id);
    collected.type = textOf(structure.type);
    // The name and layer from the header hold only until a name or layername attribute parses;
    // that one replaces them, even with empty text.
    collected.name = textOf(structure.name);
    collected.layerName = textOf(structure.layer);
    collected.visible = structure.visible;
    collected.attributesDropped = structure.attributesDropped;
    // A null array counts as empty, whatever attributeCount says.
    const int32_t count = structure.attributes == nullptr ? 0 : structure.attributeCount;
    for (int32_t i = 0; i < count; ++i) {
        const CgmStructureAttribute& kept = structure.attributes[i];
        const std::string type = textOf(kept.type);
        const std::string values = textOf(kept.value);
        ParsedAttribute parsed = parseAttribute(type, values);
        // A refused attribute does not stop the ones after it. This test comes before the one for
        // Visibility, so a malformed visibility is still listed.
        if (!parsed.ok()) {
            collected.refused.push_back({type, values, parsed.fault});
            continue;
        }
        // The reader has settled visibility (with inheritance) in the header.
        if (std::holds_alternative<Visibility>(parsed.value))
            continue;
        std::visit(Collector{&collected}, parsed.value);
    }
    return collected;
}

}  // namespace webcgm
