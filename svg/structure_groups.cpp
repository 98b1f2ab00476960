/*
 * Writes an application structure's opening and closing markup around whatever is drawn between
 * begin() and end(). begin() collects the structure's attributes, writes the group's start tag,
 * then its title, views and link, and pushes an entry on a stack. end() pops that entry and writes
 * the closing markup in reverse order. Calls therefore have to nest as the structures do. Hotspot
 * outlines are built in begin() but held in the entry, because they must follow the contents to
 * lie on top. Curved outlines are turned into straight segments by the helpers.
 */
#include "svg/structure_groups.h"

#include <cmath>

#include "structure/webcgm_attributes.h"
#include "svg/escaping.h"

namespace cgmsvg {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int32_t ELLIPSE_STEPS = 48;  // points of an elliptical hotspot's outline
constexpr int32_t CURVE_STEPS = 16;    // points of each Bézier piece of a hotspot

// An empty value leaves the attribute out altogether. Only the value is escaped, so the name has
// to be a literal that is already valid in markup.
void putDataAttribute(std::string& t, const char* name, const std::string& value)
{
    if (value.empty())
        return;
    t.append(" data-");
    t.append(name);
    t.append("=\"");
    putEscaped(t, value);
    t.push_back('"');
}

// The browsing context a link asks for, or empty for the page's own.
std::string linkTarget(const webcgm::LinkUri& link)
{
    using webcgm::LinkBehaviour;
    switch (link.behaviour) {
        case LinkBehaviour::Blank:
            return "_blank";
        case LinkBehaviour::Parent:
            return "_parent";
        case LinkBehaviour::Top:
            return "_top";
        case LinkBehaviour::NamedFrame:
            // begin() appends the returned target without escaping it, so a frame name from the
            // file goes through xmlId first.
            return xmlId(link.behaviourText);
        default:
            return {};
    }
}

GeoPoint geo(const webcgm::Point& point)
{
    return {point.x, point.y};
}

// A region's outline as path data.
void putRegionOutline(PathData& path, const webcgm::Region& region)
{
    // The points are indexed directly: a rectangle needs two, an ellipse three and the other kinds
    // at least one.
    const std::vector<webcgm::Point>& p = region.points;
    switch (region.type) {
        case webcgm::RegionType::Rectangle:
            path.moveTo(geo(p[0]));
            path.lineTo({p[1].x, p[0].y});
            path.lineTo(geo(p[1]));
            path.lineTo({p[0].x, p[1].y});
            break;
        case webcgm::RegionType::Ellipse: {
            // The centre and the ends of two conjugate diameters.
            const GeoPoint c = geo(p[0]), a = {p[1].x - c.x, p[1].y - c.y}, b = {p[2].x - c.x, p[2].y - c.y};
            for (int32_t k = 0; k < ELLIPSE_STEPS; ++k) {
                // Angle 0 gives p[1] and a quarter turn, k = 12 of 48, gives p[2]. The two
                // diameters need not be perpendicular, so a skewed ellipse comes out right too.
                const double angle = 2 * PI * k / ELLIPSE_STEPS;
                const GeoPoint at = {c.x + a.x * std::cos(angle) + b.x * std::sin(angle),
                                     c.y + a.y * std::cos(angle) + b.y * std::sin(angle)};
                k == 0 ? path.moveTo(at) : path.lineTo(at);
            }
            break;
        }
        case webcgm::RegionType::Polygon:
            path.moveTo(geo(p[0]));
            for (size_t k = 1; k < p.size(); ++k)
                path.lineTo(geo(p[k]));
            break;
        case webcgm::RegionType::Polybezier:
            path.moveTo(geo(p[0]));
            // Neighbouring pieces share an end point, so 7 points make two pieces, starting at k =
            // 0 and k = 3. Points left over that do not complete a piece are not drawn.
            for (size_t k = 0; k + 3 < p.size(); k += 3) {
                // Starts at 1 because the piece's first point is already on the path. At step 16,
                // t is 1 and the weights are 0, 0, 0, 1, which lands on p[k + 3].
                for (int32_t step = 1; step <= CURVE_STEPS; ++step) {
                    const double t = static_cast<double>(step) / CURVE_STEPS, s = 1 - t;
                    const double w0 = s * s * s, w1 = 3 * s * s * t, w2 = 3 * s * t * t, w3 = t * t * t;
                    path.lineTo({w0 * p[k].x + w1 * p[k + 1].x + w2 * p[k + 2].x + w3 * p[k + 3].x,
                                 w0 * p[k].y + w1 * p[k + 1].y + w2 * p[k + 2].y + w3 * p[k + 3].y});
                }
            }
            break;
    }
    path.close();
}

}  // namespace

void StructureGroups::begin(const CgmStructure& structure)
{
    document_.beforeDefinition();
    // Clip groups opened for earlier drawing are closed first; otherwise this group would start
    // inside one and the end tags would no longer nest.
    document_.closeClipGroups();
    const webcgm::StructureAttributes attributes = webcgm::collectAttributes(structure);
    // Read before this structure's own entry is pushed, while the top of the stack is still the
    // parent. At the outermost level the parent counts as visible.
    const bool parentVisible = open_.empty() || open_.back().visible;
    Open entry{false, structure.visible, {}};
    std::string& t = document_.text();
    const std::string id = document_.uniqueId(xmlId(attributes.id.empty() ? "apsid" : attributes.id));
    t.append("<g id=\"");
    t.append(id);
    t.push_back('"');
    putDataAttribute(t, "apsid", attributes.id);
    putDataAttribute(t, "type", attributes.type);
    putDataAttribute(t, "name", attributes.name);
    putDataAttribute(t, "layer", attributes.layerName);
    putDataAttribute(t, "layer-description", attributes.layerDesc);
    putDataAttribute(t, "content", attributes.content);
    // SVG visibility is inherited, so it is written only where it changes. A hidden structure in a
    // hidden parent writes nothing, while a visible one in a hidden parent writes "visible" and
    // shows again.
    if (structure.visible != parentVisible)
        t.append(structure.visible ? " visibility=\"visible\"" : " visibility=\"hidden\"");
    // Where the file gives no interactivity nothing is written, and the group inherits the pointer
    // behaviour of the one around it.
    if (attributes.interactivityGiven)  // WebCGM interactivity: whether the pointer reaches it
        t.append(attributes.interactive ? " pointer-events=\"visiblePainted\"" : " pointer-events=\"none\"");
    t.append(">");
    document_.openGroup();

    // The first link that cannot run anything; its description is the tip
    // where the structure gives none of its own.
    const webcgm::LinkUri* link = nullptr;
    std::string href;
    for (const webcgm::LinkUri& candidate : attributes.links) {
        if (const auto safe = safeHref(candidate.uri)) {
            link = &candidate, href = *safe;
            break;
        }
    }
    // The last branch yields the screen tip, known to be empty there, so a missing link is never
    // dereferenced and no title is written.
    const std::string& tip = !attributes.screenTip.empty() ? attributes.screenTip
                             : link != nullptr             ? link->description
                                                           : attributes.screenTip;
    if (!tip.empty()) {
        t.append("<title>");
        putEscaped(t, tip);
        t.append("</title>");
    }
    const Frame& frame = document_.frame();
    for (const webcgm::ViewContext& view : attributes.viewContexts) {
        const double u1 = frame.u(view.first.x), u2 = frame.u(view.second.x);
        const double v1 = frame.v(view.first.y), v2 = frame.v(view.second.y);
        t.append("<view id=\"");
        t.append(document_.uniqueId(id + "-view"));
        t.append("\" viewBox=\"");
        // The two corners may come in any order: u values 30 and 10 give a left of 10 and a width
        // of 20.
        document_.length(std::fmin(u1, u2));
        t.push_back(' ');
        document_.length(std::fmin(v1, v2));
        t.push_back(' ');
        document_.length(std::fabs(u2 - u1));
        t.push_back(' ');
        document_.length(std::fabs(v2 - v1));
        t.append("\"/>");
    }
    if (link != nullptr) {
        t.append("<a href=\"");
        putEscaped(t, href);
        t.push_back('"');
        if (const std::string target = linkTarget(*link); !target.empty()) {
            t.append(" target=\"");
            t.append(target);
            t.push_back('"');
        }
        t.append(">");
        entry.link = true;
    }
    // Hotspots over what the structure holds: written at its end, on top.
    for (const webcgm::Region& region : attributes.regions) {
        std::string& r = entry.region;
        // With fill="none" the shape paints nothing, yet "visibleFill" still lets its interior
        // catch the pointer.
        r.append("<path class=\"region\" fill=\"none\" stroke=\"none\" pointer-events=\"visibleFill\" d=\"");
        PathData path(r, frame);
        putRegionOutline(path, region);
        r.append("\"/>");
    }
    t.push_back('\n');
    open_.push_back(std::move(entry));
}

void StructureGroups::end()
{
    if (open_.empty())
        return;
    // Clip groups opened by the contents sit inside this group, so they have to close before its
    // own markup ends.
    document_.closeClipGroups();
    Open& entry = open_.back();
    std::string& t = document_.text();
    // Written before the link's end tag, so that a click on the hotspot follows the link.
    t.append(entry.region);
    if (entry.link)
        t.append("</a>");
    document_.closeGroup();
    t.push_back('\n');
    // `entry` refers to the top of the stack, so the pop comes after its last use.
    open_.pop_back();
}

}  // namespace cgmsvg
