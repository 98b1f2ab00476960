#include "svg/structure_groups.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "svg/escaping.h"

namespace cgmsvg {

namespace {

constexpr int32_t REGION_RECTANGLE = 1, REGION_ELLIPSE = 2, REGION_POLYGON = 3;

void putDataAttribute(std::string& t, const char* name, const char* value)
{
    if (value[0] == '\0')
        return;
    t.append(" data-");
    t.append(name);
    t.append("=\"");
    putEscaped(t, value);
    t.push_back('"');
}

// A number of a record's text, or nothing where it is not one.
bool parseNumber(const std::string& text, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(*value);
}

std::vector<GeoPoint> pointsOf(const std::vector<std::string>& values, size_t from)
{
    std::vector<GeoPoint> points;
    for (size_t i = from; i + 1 < values.size(); i += 2) {
        GeoPoint point;
        if (!parseNumber(values[i], &point.x) || !parseNumber(values[i + 1], &point.y))
            return {};
        points.push_back(point);
    }
    return points;
}

// The browsing context a WebCGM link behaviour asks for, or null for the page's own.
const char* linkTarget(const std::string& behaviour)
{
    if (behaviour.find("newWindow") != std::string::npos || behaviour.find("_blank") != std::string::npos)
        return "_blank";
    if (behaviour.find("_top") != std::string::npos)
        return "_top";
    if (behaviour.find("_parent") != std::string::npos)
        return "_parent";
    return nullptr;
}

}  // namespace

std::vector<std::string> attributeValues(const char* value)
{
    std::vector<std::string> values;
    const char* start = value;
    for (const char* c = value;; ++c) {
        if (*c == '\t' || *c == '\0') {
            values.emplace_back(start, c);
            if (*c == '\0')
                break;
            start = c + 1;
        }
    }
    return values;
}

void StructureGroups::begin(const CgmStructure& structure)
{
    if (!document_.begun())
        document_.begin();
    document_.closeClipGroups();
    const bool parentVisible = open_.empty() || open_.back().visible;
    Open entry{false, structure.visible, {}};
    std::string& t = document_.text();
    const std::string id =
        document_.uniqueId(xmlId(structure.id[0] != '\0' ? std::string_view(structure.id) : "apsid"));
    t.append("<g id=\"");
    t.append(id);
    t.push_back('"');
    putDataAttribute(t, "apsid", structure.id);
    putDataAttribute(t, "type", structure.type);
    putDataAttribute(t, "name", structure.name);
    putDataAttribute(t, "layer", structure.layer);
    if (structure.visible != parentVisible)
        t.append(structure.visible ? " visibility=\"visible\"" : " visibility=\"hidden\"");
    t.append(">");
    document_.openGroup();

    std::string href, target, tip;
    bool linked = false;
    for (int32_t i = 0; i < structure.attributeCount && i < CGM_STRUCTURE_ATTRIBUTES; ++i) {
        const CgmStructureAttribute& attribute = structure.attributes[i];
        const std::vector<std::string> values = attributeValues(attribute.value);
        if (std::strcmp(attribute.type, "screentip") == 0 && !values.empty() && tip.empty()) {
            tip = values[0];
        } else if (std::strcmp(attribute.type, "linkuri") == 0 && !linked && !values.empty()) {
            if (const auto safe = safeHref(values[0])) {
                linked = true;
                href = *safe;
                if (values.size() > 1 && tip.empty())
                    tip = values[1];
                if (values.size() > 2 && linkTarget(values[2]) != nullptr)
                    target = linkTarget(values[2]);
            }
        } else if (std::strcmp(attribute.type, "viewcontext") == 0) {
            const std::vector<GeoPoint> box = pointsOf(values, 0);
            if (box.size() == 2) {
                const Frame& frame = document_.frame();
                const double u1 = frame.u(box[0].x), u2 = frame.u(box[1].x);
                const double v1 = frame.v(box[0].y), v2 = frame.v(box[1].y);
                t.append("<view id=\"");
                t.append(document_.uniqueId(id + "-view"));
                t.append("\" viewBox=\"");
                document_.length(std::fmin(u1, u2));
                t.push_back(' ');
                document_.length(std::fmin(v1, v2));
                t.push_back(' ');
                document_.length(std::fabs(u2 - u1));
                t.push_back(' ');
                document_.length(std::fabs(v2 - v1));
                t.append("\"/>");
            }
        } else if (std::strcmp(attribute.type, "region") == 0 && entry.region.empty() && !values.empty()) {
            double type = 0;
            const std::vector<GeoPoint> points = pointsOf(values, 1);
            if (!parseNumber(values[0], &type) || points.empty())
                continue;
            std::string& r = entry.region;
            r = "<path class=\"region\" fill=\"none\" stroke=\"none\" pointer-events=\"visibleFill\" d=\"";
            PathData path(r, document_.frame());
            if (type == REGION_RECTANGLE && points.size() == 2) {
                path.moveTo(points[0]);
                path.lineTo({points[1].x, points[0].y});
                path.lineTo(points[1]);
                path.lineTo({points[0].x, points[1].y});
            } else if (type == REGION_ELLIPSE && points.size() == 3) {
                // A centre and the ends of two conjugate half-diameters.
                constexpr int32_t STEPS = 48;
                const GeoPoint c = points[0], a = {points[1].x - c.x, points[1].y - c.y},
                               b = {points[2].x - c.x, points[2].y - c.y};
                for (int32_t k = 0; k < STEPS; ++k) {
                    const double angle = 2 * 3.14159265358979323846 * k / STEPS;
                    const GeoPoint p = {c.x + a.x * std::cos(angle) + b.x * std::sin(angle),
                                        c.y + a.y * std::cos(angle) + b.y * std::sin(angle)};
                    k == 0 ? path.moveTo(p) : path.lineTo(p);
                }
            } else {
                path.moveTo(points[0]);
                for (size_t k = 1; k < points.size(); ++k)
                    path.lineTo(points[k]);
            }
            path.close();
            r.append("\"/>");
        }
    }
    if (!tip.empty()) {
        t.append("<title>");
        putEscaped(t, tip);
        t.append("</title>");
    }
    if (linked) {
        t.append("<a href=\"");
        putEscaped(t, href);
        t.push_back('"');
        if (!target.empty()) {
            t.append(" target=\"");
            t.append(target);
            t.push_back('"');
        }
        t.append(">");
        entry.link = true;
    }
    t.push_back('\n');
    open_.push_back(std::move(entry));
}

void StructureGroups::end()
{
    if (open_.empty())
        return;
    document_.closeClipGroups();
    Open& entry = open_.back();
    std::string& t = document_.text();
    t.append(entry.region);
    if (entry.link)
        t.append("</a>");
    document_.closeGroup();
    t.push_back('\n');
    open_.pop_back();
}

}  // namespace cgmsvg
