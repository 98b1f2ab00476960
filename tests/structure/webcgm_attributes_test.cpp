// WebCGM attribute values as the reader hands them over (values apart by
// tabs) turned into typed records, and refused where they do not fit.
#include "structure/webcgm_attributes.h"

#include <gtest/gtest.h>

#include "reader/output/output.h"

namespace {

using namespace webcgm;

// One attribute as type name and raw value text, with the fault that parsing must report; None
// means the value is accepted.
struct FaultCase {
    const char* type;
    // Each tab separates two fields, and empty fields count: "#part7\t\t" is three fields, the
    // last two empty.
    const char* values;
    AttributeFault fault;
};

// The number of points depends on the region type in the first field: type 1 takes two, types 2
// and 3 take three. Type 4 passes with 4 and 7 points and fails with 3 and 5, which fits one start
// point plus three for each further piece. An empty region is one empty field, so it fails as a
// number and not by its count. Numbers must fill their field exactly and be finite: a trailing
// space, nan and 1e999, which overflows a double, are refused. Type names and switch words are
// case-sensitive.
const FaultCase FAULT_CASES[] = {
    // well formed
    {"linkuri", "http://example.org/a.html\tthe parts list\t_blank", AttributeFault::None},
    {"linkuri", "#part7\t\t", AttributeFault::None},
    {"screentip", "", AttributeFault::None},
    {"region", "1\t0\t0\t10\t20", AttributeFault::None},
    {"region", "2\t5\t5\t10\t5\t5\t8", AttributeFault::None},
    {"region", "3\t0\t0\t10\t0\t5\t9", AttributeFault::None},
    {"region", "4\t0\t0\t1\t1\t2\t1\t3\t0", AttributeFault::None},
    {"region", "4\t0\t0\t1\t1\t2\t1\t3\t0\t4\t1\t5\t1\t6\t0", AttributeFault::None},
    {"region", "1\t-1.5e+3\t2.25\t1e-3\t0", AttributeFault::None},
    {"viewcontext", "0\t0\t100\t50", AttributeFault::None},
    {"visibility", "0", AttributeFault::None},
    {"interactivity", "on", AttributeFault::None},
    // wrong counts and missing members
    {"linkuri", "http://example.org/", AttributeFault::WrongCount},
    {"linkuri", "http://example.org/\tdescription", AttributeFault::WrongCount},
    {"linkuri", "a\tb\tc\td", AttributeFault::WrongCount},
    {"linkuri", "\tdescription\t_self", AttributeFault::EmptyUri},
    {"screentip", "tip with\ta tab", AttributeFault::WrongCount},
    {"name", "a\tb", AttributeFault::WrongCount},
    {"viewcontext", "0\t0\t100", AttributeFault::WrongCount},
    {"viewcontext", "0\t0\t100\t50\t7", AttributeFault::WrongCount},
    {"visibility", "1\t1", AttributeFault::WrongCount},
    {"region", "1", AttributeFault::BadPointCount},
    {"region", "1\t0\t0\t10", AttributeFault::BadPointCount},
    {"region", "1\t0\t0\t10\t20\t30\t40", AttributeFault::BadPointCount},
    {"region", "2\t0\t0\t10\t20", AttributeFault::BadPointCount},
    {"region", "3\t0\t0\t10\t20", AttributeFault::BadPointCount},
    {"region", "4\t0\t0\t1\t1\t2\t1", AttributeFault::BadPointCount},
    {"region", "4\t0\t0\t1\t1\t2\t1\t3\t0\t4\t4", AttributeFault::BadPointCount},
    // not numbers
    {"region", "rectangle\t0\t0\t1\t1", AttributeFault::NotANumber},
    {"region", "", AttributeFault::NotANumber},
    {"region", "1\t0\tx\t1\t1", AttributeFault::NotANumber},
    {"region", "1\t0\t\t1\t1", AttributeFault::NotANumber},
    {"region", "1\t0 \t0\t1\t1", AttributeFault::NotANumber},
    {"region", "1\tnan\t0\t1\t1", AttributeFault::NotANumber},
    {"region", "1\tinf\t0\t1\t1", AttributeFault::NotANumber},
    {"region", "1\t1e999\t0\t1\t1", AttributeFault::NotANumber},
    {"viewcontext", "0\t0\t100\t5O", AttributeFault::NotANumber},
    {"region", "0\t0\t0\t1\t1", AttributeFault::BadRegionType},
    {"region", "5\t0\t0\t1\t1", AttributeFault::BadRegionType},
    {"region", "1.5\t0\t0\t1\t1", AttributeFault::BadRegionType},
    {"region", "-1\t0\t0\t1\t1", AttributeFault::BadRegionType},
    {"visibility", "2", AttributeFault::BadSwitch},
    {"visibility", "On", AttributeFault::BadSwitch},
    {"interactivity", "", AttributeFault::BadSwitch},
    {"Linkuri", "a\tb\tc", AttributeFault::UnknownType},
    {"x-private", "anything", AttributeFault::UnknownType},
};

// Compares the fault alone, so a row with None shows that a value is accepted, not that it is read
// correctly; the tests below look at the records.
TEST(WebCgmAttributes, EachValueIsCheckedAgainstItsEncoding)
{
    for (const FaultCase& c : FAULT_CASES)
        EXPECT_EQ(parseAttribute(c.type, c.values).fault, c.fault) << c.type << " [" << c.values << "]";
}

// A behaviour that fits nothing does not refuse the link: ok() still holds, the text is kept as
// written and only the enum becomes Invalid.
TEST(WebCgmAttributes, LinkKeepsItsThreeStringsAndReadsTheBehaviour)
{
    // Words with a leading underscore must match a known one in exact case, so _newWindow and
    // _BLANK are Invalid. Other text counts as a frame name, but 7frame, which starts with a
    // digit, does not pass as one.
    const struct {
        const char* behaviour;
        LinkBehaviour expected;
    } cases[] = {{"", LinkBehaviour::Unspecified},     {"_replace", LinkBehaviour::Replace},
                 {"_blank", LinkBehaviour::Blank},     {"_self", LinkBehaviour::Self},
                 {"_parent", LinkBehaviour::Parent},   {"_top", LinkBehaviour::Top},
                 {"notes", LinkBehaviour::NamedFrame}, {"_newWindow", LinkBehaviour::Invalid},
                 {"7frame", LinkBehaviour::Invalid},   {"_BLANK", LinkBehaviour::Invalid}};
    for (const auto& c : cases) {
        // The std::string makes + join text, since two character pointers cannot be added. The
        // angle brackets and quotes must come back unchanged, neither escaped nor stripped.
        const ParsedAttribute parsed =
            parseAttribute("linkuri", std::string("a.cgm#id(p1)\t<Parts & \"list\">\t") + c.behaviour);
        // Checked first because std::get throws when the variant holds another record.
        ASSERT_TRUE(parsed.ok()) << c.behaviour;
        const LinkUri& link = std::get<LinkUri>(parsed.value);
        EXPECT_EQ(link.uri, "a.cgm#id(p1)");
        EXPECT_EQ(link.description, "<Parts & \"list\">");
        EXPECT_EQ(link.behaviourText, c.behaviour);
        EXPECT_EQ(link.behaviour, c.expected) << c.behaviour;
    }
}

TEST(WebCgmAttributes, RegionAndViewContextHoldTheirPoints)
{
    // The leading 2 selects the ellipse and is not part of the points; the other six numbers pair
    // up as (5, 5), (10, 5) and (5, 8.5).
    const ParsedAttribute ellipse = parseAttribute("region", "2\t5\t5\t10\t5\t5\t8.5");
    ASSERT_TRUE(ellipse.ok());
    const Region& region = std::get<Region>(ellipse.value);
    EXPECT_EQ(region.type, RegionType::Ellipse);
    ASSERT_EQ(region.points.size(), 3u);
    EXPECT_DOUBLE_EQ(region.points[2].x, 5);
    EXPECT_DOUBLE_EQ(region.points[2].y, 8.5);

    // The corners stay in the order given and are not sorted into minimum and maximum: y runs from
    // 20 down to -40.
    const ParsedAttribute view = parseAttribute("viewcontext", "-10\t20\t30.25\t-40");
    ASSERT_TRUE(view.ok());
    const ViewContext& box = std::get<ViewContext>(view.value);
    EXPECT_DOUBLE_EQ(box.first.x, -10);
    EXPECT_DOUBLE_EQ(box.first.y, 20);
    EXPECT_DOUBLE_EQ(box.second.x, 30.25);
    EXPECT_DOUBLE_EQ(box.second.y, -40);
}

// The five text records all have a text member, so it is the type named in std::get that tells
// them apart; it throws if the parser picked another record.
TEST(WebCgmAttributes, TextsAndSwitchesReachTheirOwnRecords)
{
    EXPECT_EQ(std::get<ScreenTip>(parseAttribute("screentip", "Bolt <M6>").value).text, "Bolt <M6>");
    EXPECT_EQ(std::get<LayerDesc>(parseAttribute("layerdesc", "wiring").value).text, "wiring");
    EXPECT_EQ(std::get<Content>(parseAttribute("content", "Step 1").value).text, "Step 1");
    EXPECT_EQ(std::get<Name>(parseAttribute("name", "wheel").value).text, "wheel");
    EXPECT_EQ(std::get<LayerName>(parseAttribute("layername", "L1").value).text, "L1");
    EXPECT_FALSE(std::get<Visibility>(parseAttribute("visibility", "off").value).on);
    EXPECT_TRUE(std::get<Visibility>(parseAttribute("visibility", "1").value).on);
    EXPECT_FALSE(std::get<Interactivity>(parseAttribute("interactivity", "0").value).on);
}

// A value as long as the reader keeps is parsed whole like any other.
TEST(WebCgmAttributes, AStructureIsCollectedFromItsFieldsAndAttributes)
{
    // The prefix has 19 characters, so uri has CGM_ATTRIBUTE_VALUE - 3. The two tabs of longLink
    // bring it to CGM_ATTRIBUTE_VALUE - 1, which leaves room for the terminating null. Changing
    // the prefix means changing the 22 as well.
    const std::string uri = "http://example.org/" + std::string(CGM_ATTRIBUTE_VALUE - 22, 'a');
    const std::string longLink = uri + "\t\t";
    const CgmStructureAttribute kept[] = {{"linkuri", "one.html\t\t"}, {"region", "1\t0\t0\tten\t10"},
                                          {"screentip", "Tip"},        {"linkuri", "two.html\tsecond\t_top"},
                                          {"interactivity", "off"},    {"linkuri", longLink.c_str()}};
    CgmStructure structure{};
    structure.id = "obj1";
    structure.type = "grobject";
    structure.name = "wheel";
    structure.layer = "";
    structure.visible = false;
    structure.attributes = kept;
    // Must equal the number of entries in kept, as the array's length is not passed along with it.
    structure.attributeCount = 6;
    structure.attributesDropped = 2;

    const StructureAttributes collected = collectAttributes(structure);
    EXPECT_EQ(collected.id, "obj1");
    EXPECT_EQ(collected.type, "grobject");
    EXPECT_EQ(collected.name, "wheel");
    EXPECT_FALSE(collected.visible);
    EXPECT_EQ(collected.screenTip, "Tip");
    // Links are gathered in file order even with other attributes between them, so entries 0, 3
    // and 5 of kept become links 0, 1 and 2.
    ASSERT_EQ(collected.links.size(), 3u);
    EXPECT_EQ(collected.links[1].uri, "two.html");
    EXPECT_EQ(collected.links[2].uri, uri);
    EXPECT_EQ(collected.links[1].behaviour, LinkBehaviour::Top);
    // The region fails on "ten" and goes to refused with its type and fault. It does not stop the
    // collecting: the three attributes after it still arrive.
    EXPECT_TRUE(collected.regions.empty());
    ASSERT_EQ(collected.refused.size(), 1u);
    EXPECT_EQ(collected.refused[0].type, "region");
    EXPECT_EQ(collected.refused[0].fault, AttributeFault::NotANumber);
    // Kept apart from the value, so that a given "off" can be told from no interactivity attribute
    // at all.
    EXPECT_TRUE(collected.interactivityGiven);
    EXPECT_FALSE(collected.interactive);
    // Carried over from the structure unchanged; the refused region is not added to it.
    EXPECT_EQ(collected.attributesDropped, 2);
}

}  // namespace
