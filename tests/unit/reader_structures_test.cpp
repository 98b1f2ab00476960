// Application structures: what a hidden structure holds is not drawn, while
// its attributes still apply; the structures reach the output as events.
#include <string>
#include <vector>

#include "reader/core/handlers.h"
#include "tests/unit/structure_elements.h"

namespace {

const Element LINE = {CGM_POLYLINE, points({{0, 0}, {10, 10}})};
const Element RED_LINES = {CGM_LINE_COLOUR, rgb(255, 0, 0)};

// An output that records the lines drawn (with their pen colour) and the structure events.
struct RecordingOutput {
    std::vector<std::string> events;

    static RecordingOutput* of(void* target) { return static_cast<RecordingOutput*>(target); }
    static int32_t lines(void* target, const CgmLook& look, const CgmPointRun&, CgmRunJoin)
    {
        of(target)->events.push_back("lines " + std::to_string(look.pen.pen.colour));
        return FLT_SUCCESS;
    }
    static int32_t beginStructure(void* target, const CgmStructure& s)
    {
        std::string event = "begin " + std::string(s.id) + " " + s.type + " name=" + s.name +
                            " layer=" + s.layer + (s.visible ? " shown" : " hidden") +
                            " depth=" + std::to_string(s.depth);
        for (int32_t i = 0; i < s.attributeCount; ++i)
            event += " " + std::string(s.attributes[i].type) + "=" + s.attributes[i].value;
        if (s.attributesDropped > 0)
            event += " dropped=" + std::to_string(s.attributesDropped);
        of(target)->events.push_back(event);
        return FLT_SUCCESS;
    }
    static int32_t endStructure(void* target)
    {
        of(target)->events.push_back("end");
        return FLT_SUCCESS;
    }
    static void extent(void*, VectorPoint, VectorPoint) {}
    static void background(void*, PackedRgb) {}
    static void clip(void*, const CgmClip&) {}
    static int32_t prepare(void*, const CgmLook&, CgmPrimitive) { return FLT_SUCCESS; }
    static int32_t area(void*, const CgmLook&, const PointBuffer&, const CgmEdgeFlags*)
    {
        return FLT_SUCCESS;
    }
    static int32_t polygon(void*, const CgmLook&, const CgmPointRun&) { return FLT_SUCCESS; }
    static int32_t rectangle(void*, const CgmLook&, GeoPoint, GeoPoint) { return FLT_SUCCESS; }
    static int32_t conic(void*, const CgmLook&, const CgmConic&) { return FLT_SUCCESS; }
    static int32_t text(void*, const CgmTextRun&) { return FLT_SUCCESS; }
    static int32_t cells(void*, const CgmCellImage&) { return FLT_SUCCESS; }
    static int32_t marker(void*, const CgmLook&, const MarkerShape&, GeoPoint) { return FLT_SUCCESS; }
    static int32_t figure(void*) { return FLT_SUCCESS; }
    static int32_t endFigure(void*, const CgmLook&) { return FLT_SUCCESS; }
    static int32_t defineRegion(void*, int32_t, const PointBuffer&) { return FLT_SUCCESS; }
    static void useRegion(void*, int32_t, CgmRegionUse) {}
    static void units(void*) {}

    static constexpr CgmOutputOps OPS = {
        extent,    background,     clip,         prepare,      lines,     area,   polygon,
        rectangle, conic,          text,         cells,        marker,    figure, figure,
        endFigure, beginStructure, endStructure, defineRegion, useRegion, units,  figure};
};

class StructureTest : public ReaderTest {
protected:
    // Parses the elements into the recording output (which, `keepsHidden`,
    // gets what hidden structures hold too); the events, in order.
    std::vector<std::string> record(const std::vector<Element>& elements, bool keepsHidden = false)
    {
        cgmReaderRelease(&reader);
        const std::string path = writeTempFile("structures.cgm", metafileOf(elements));
        EXPECT_EQ(cgmReaderOpen(&reader, rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ)), FLT_SUCCESS);
        RecordingOutput recording;
        reader.output = {&RecordingOutput::OPS, &recording, keepsHidden};
        CgmStep step{};
        while (!reader.ended && step.outcome != CGM_STOPPED)
            EXPECT_EQ(cgmReaderStep(&reader, &step), FLT_SUCCESS);
        EXPECT_EQ(endOpenStructures(&reader), FLT_SUCCESS);
        return recording.events;
    }
};

// The lines the host's vector gets, for structures shown and hidden.
TEST_F(StructureTest, AHiddenStructureDrawsNothingOfWhatItHoldsNestedStructuresIncluded)
{
    const struct {
        const char* name;
        std::vector<Element> elements;
        int32_t lines;
    } cases[] = {
        {"visibility off",
         {beginStructure("a"), visibility(0), STRUCTURE_BODY, LINE, END_STRUCTURE, LINE},
         1},
        {"visibility on", {beginStructure("a"), visibility(1), STRUCTURE_BODY, LINE, END_STRUCTURE}, 1},
        {"no visibility", {beginStructure("a"), STRUCTURE_BODY, LINE, END_STRUCTURE}, 1},
        {"nested in a hidden one",
         {beginStructure("a"), visibility(0), STRUCTURE_BODY, beginStructure("b"), STRUCTURE_BODY, LINE,
          END_STRUCTURE, LINE, END_STRUCTURE},
         0},
        // WebCGM: a structure's own visibility overrides the one it would inherit.
        {"turned on in a hidden one",
         {beginStructure("a"), visibility(0), STRUCTURE_BODY, beginStructure("b"), visibility(1),
          STRUCTURE_BODY, LINE, END_STRUCTURE, LINE, END_STRUCTURE},
         1},
        {"the string \"off\"",
         {beginStructure("a"), structureAttribute("visibility", stringRecord("off")), STRUCTURE_BODY, LINE,
          END_STRUCTURE},
         0},
        {"never ended", {beginStructure("a"), visibility(0), STRUCTURE_BODY, LINE}, 0},
        {"an END without a BEGIN", {END_STRUCTURE, LINE}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.elements), FLT_SUCCESS);
        EXPECT_EQ(kernelDouble().count(KernelOp::AddLine), c.lines);
        nextCase();
    }
}

// A consumer that keeps structures (the SVG writer) hides what they hold
// itself: it gets the lines of a hidden structure, inside its events.
TEST_F(StructureTest, AConsumerThatKeepsStructuresGetsWhatAHiddenOneHolds)
{
    const std::vector<Element> elements = {beginStructure("a"), visibility(0), STRUCTURE_BODY,
                                           RED_LINES,           LINE,          END_STRUCTURE};
    const std::string red = "lines " + std::to_string(packRgb(255, 0, 0));
    EXPECT_EQ(record(elements, true),
              (std::vector<std::string>{"begin a grobject name= layer= hidden depth=1", red, "end"}));
    EXPECT_EQ(record(elements),
              (std::vector<std::string>{"begin a grobject name= layer= hidden depth=1", "end"}));
}

// Attributes inside a hidden structure change the state for what follows it
// (both inheritance flags: nothing is restored at its end).
TEST_F(StructureTest, AttributesSetInsideAHiddenStructureApplyAfterIt)
{
    for (const int32_t inheritance : {0, 1}) {
        const std::vector<std::string> events =
            record({beginStructure("a", inheritance), visibility(0), STRUCTURE_BODY, RED_LINES, LINE,
                    END_STRUCTURE, LINE});
        EXPECT_EQ(events, (std::vector<std::string>{"begin a grobject name= layer= hidden depth=1", "end",
                                                    "lines " + std::to_string(0x0000FF)}));
    }
}

TEST_F(StructureTest, StructuresReachTheOutputWithTheirNamesLayersAndOtherAttributes)
{
    const Bytes link = recordOf(14, 3, Params().string("#part").string("Part").string("_replace"));
    const std::vector<std::string> events = record({
        beginStructure("layer1"),
        structureAttribute("layername", stringRecord("Roof")),
        structureAttribute("name", stringRecord("roof")),
        structureAttribute("linkuri", link),
        structureAttribute("region", recordOf(5, 1, Params().word(3))),
        STRUCTURE_BODY,
        beginStructure("g"),  // its header ended by the next BEGIN; never ended itself
        beginStructure("h"),
        STRUCTURE_BODY,
        LINE,
    });
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  "begin layer1 grobject name=roof layer=Roof shown depth=1 linkuri=#part\tPart\t_replace "
                  "region=3",
                  "begin g grobject name= layer= shown depth=2",
                  "begin h grobject name= layer= shown depth=3",
                  "lines 0",
                  "end",
                  "end",
                  "end",
              }));
}

// Long texts are kept whole: an identifier and name past 64 bytes, a link
// of 2 KB, a region of 200 points, 20 attributes.
TEST_F(StructureTest, LongTextsAndManyAttributesAreKeptWhole)
{
    const std::string id(300, 'i'), name(1000, 'n'), link(2048, 'l');
    Params region = Params().word(3);  // a polygon
    std::string regionText = "3";
    for (int32_t i = 0; i < 400; ++i) {
        region.word(i);
        regionText += "\t" + std::to_string(i);
    }
    std::vector<Element> elements = {beginStructure(id), structureAttribute("name", stringRecord(name)),
                                     structureAttribute("linkuri", stringRecord(link)),
                                     structureAttribute("region", recordOf(6, 401, region))};
    std::string expected = "begin " + id + " grobject name=" + name +
                           " layer= shown depth=1 linkuri=" + link + " region=" + regionText;
    for (int32_t i = 0; i < 18; ++i) {
        elements.push_back(structureAttribute("screentip", stringRecord("tip " + std::to_string(i))));
        expected += " screentip=tip " + std::to_string(i);
    }
    elements.push_back(STRUCTURE_BODY);
    EXPECT_EQ(record(elements), (std::vector<std::string>{expected, "end"}));
}

// Past the bounds an attribute is dropped whole and counted; an identifier is cut.
TEST_F(StructureTest, AttributesPastTheBoundsAreDroppedAndCounted)
{
    std::vector<Element> elements = {beginStructure("a")};
    for (int32_t i = 0; i < CGM_STRUCTURE_ATTRIBUTES + 3; ++i)
        elements.push_back(structureAttribute("screentip", stringRecord("t")));
    elements.push_back(STRUCTURE_BODY);
    const std::vector<std::string> events = record(elements);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find(" dropped=3"), std::string::npos);

    // One-byte integers of -100 are five characters each with their tabs:
    // 4000 of them are kept, 14000 pass CGM_ATTRIBUTE_VALUE and are dropped.
    const std::string begun = "begin b grobject name= layer= shown depth=1";
    for (const int32_t count : {4000, 14000}) {
        const Bytes values(static_cast<size_t>(count), 0x9C);
        const std::vector<std::string> events =
            record({beginStructure("b"),
                    structureAttribute("region", recordOf(8, count, Params().raw(values))), STRUCTURE_BODY});
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].size(), count == 4000 ? begun.size() + 8 + 5 * count - 1 : begun.size() + 10);
    }
}

// Hostile headers are refused or held to their bounds; the fixture checks
// after each that every block the reader took was given back.
TEST_F(StructureTest, HostileHeadersAreRefusedOrBoundedAndLeaveNothingBehind)
{
    using F = CgmFault;
    const struct {
        const char* name;
        Element attribute;
        CgmFault fault;
    } lies[] = {
        {"a record claiming 30000 bytes with 10 there",
         {CGM_APPLICATION_STRUCTURE_ATTRIBUTE,
          Params().string("linkuri").byte(255).word(30000).raw(Bytes(10, 'x')), true},
         F::AttributeLayout},
        {"a string claiming 200 characters with 3 there",
         structureAttribute("linkuri", recordOf(14, 1, Params().byte(200).raw({'a', 'b', 'c'}))),
         F::RecordMalformed},
        {"a member of 100000 integers with one there",
         structureAttribute("region", recordOf(6, 100000, Params().word(1))), F::RecordMalformed},
    };
    for (const auto& c : lies) {
        SCOPED_TRACE(c.name);
        const std::vector<CgmFault> faults =
            stepFaults({beginStructure("a"), c.attribute, STRUCTURE_BODY, END_STRUCTURE});
        ASSERT_FALSE(faults.empty());
        EXPECT_EQ(faults[0], c.fault);
        nextCase();
    }

    // 5000 attributes: 64 are kept.
    std::vector<Element> many = {beginStructure("a")};
    for (int32_t i = 0; i < 5000; ++i)
        many.push_back(structureAttribute("screentip", stringRecord("t")));
    many.push_back(STRUCTURE_BODY);
    std::vector<std::string> events = record(many);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find(" dropped=" + std::to_string(5000 - CGM_STRUCTURE_ATTRIBUTES)),
              std::string::npos);
    nextCase();

    // 40 values of 32000 characters: the header's room (1 MiB) holds 32 of them.
    std::vector<Element> large = {beginStructure("a")};
    for (int32_t i = 0; i < 40; ++i)
        large.push_back(structureAttribute("region", recordOf(8, 16000, Params().raw(Bytes(16000, 1)))));
    large.push_back(STRUCTURE_BODY);
    events = record(large);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find(" dropped=8"), std::string::npos);
    EXPECT_LT(events[0].size(), static_cast<size_t>(CGM_STRUCTURE_HEADER_TEXT));
    nextCase();

    // A file that ends inside a header, in the middle of a long attribute.
    Bytes cut =
        metafileOf({beginStructure("a"), structureAttribute("name", stringRecord(std::string(5000, 'n'))),
                    structureAttribute("linkuri", stringRecord(std::string(5000, 'l')))});
    cut.resize(cut.size() - 3000);
    EXPECT_NE(parse(cut), FLT_SUCCESS);
}

}  // namespace
