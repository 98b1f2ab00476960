// The structure tree read from a metafile: the box each structure's
// primitives make, primitive kind by primitive kind, and the pictures.
#include "structure/structure_tree.h"

#include <gtest/gtest.h>

#include <map>

#include "cgm/elements.h"
#include "tests/fixtures/metafile_builder.h"

namespace {

using structure::Box;

// Each element drawn inside a structure of its own, named by the case.
struct PrimitiveCase {
    // The id names the structure in the file and also keys the bounds map, so it must be unique
    // within a table; with a repeated id one box would overwrite the other.
    const char* id;
    CgmElementCode element;
    Params params;
    // Stays {} in the text and marker test, which never reads it.
    Box expected;
};

// Grows a default Box by two opposite corners, so expected boxes read as left, bottom, right, top.
Box box(double left, double bottom, double right, double top)
{
    Box b;
    b.add(left, bottom);
    b.add(right, top);
    return b;
}

// Writes all cases into one picture and reads the file back. Each structure ends before the next
// begins, so they are siblings and no primitive widens another's box. Unless exactly one picture
// is read the map is empty: count() then gives 0 and at() throws.
std::map<std::string, Box> boundsByStructure(const std::vector<PrimitiveCase>& cases)
{
    MetafileBuilder file;
    file.standardHead();
    for (const PrimitiveCase& c : cases) {
        file.element(CGM_BEGIN_APPLICATION_STRUCTURE, Params().string(c.id).string("grobject").word(0))
            .element(CGM_BEGIN_APPLICATION_STRUCTURE_BODY)
            .element(c.element, c.params)
            .element(CGM_END_APPLICATION_STRUCTURE);
    }
    file.standardTail();
    const structure::TreeReading reading =
        structure::readStructureTree(writeTempFile("tree.cgm", file.bytes()));
    // EXPECT, because ASSERT_* returns without a value and does not compile in a function
    // returning a map. The size check below guards front() instead.
    EXPECT_TRUE(reading.ok) << reading.result;
    std::map<std::string, Box> bounds;
    if (reading.tree.pictures.size() != 1)
        return bounds;
    for (const structure::StructureNode& node : reading.tree.pictures.front().nodes)
        bounds[node.attributes.id] = node.bounds;
    return bounds;
}

TEST(StructureTree, EachPrimitiveGrowsItsStructuresBox)
{
    Bytes cells(12, 0);  // 2 x 2 cells, 8-bit direct colour, rows of 6 bytes
    // The rectangle gives its right top corner first, so the reader has to sort the corners. The
    // circle is centre and radius: 500 - 100 to 500 + 100. The ellipse is a centre and two
    // diameter ends, 100 away in x and 50 in y, hence 600 to 800 by 650 to 750. In the polygon set
    // every third number is an edge flag, not a coordinate, leaving (0, 0), (90, 0) and (45, 60).
    const std::vector<PrimitiveCase> cases = {
        {"line", CGM_POLYLINE, Params().words({10, 20, 30, 5, 50, 40}), box(10, 5, 50, 40)},
        {"polygon", CGM_POLYGON, Params().words({100, 100, 200, 100, 150, 180}), box(100, 100, 200, 180)},
        {"rectangle", CGM_RECTANGLE, Params().words({300, 400, 200, 350}), box(200, 350, 300, 400)},
        {"circle", CGM_CIRCLE, Params().words({500, 500, 100}), box(400, 400, 600, 600)},
        // Counter-clockwise from (600, 500) to (500, 600): a quarter; the other way, three quarters.
        {"quarter", CGM_CIRCULAR_ARC_CENTRE, Params().words({500, 500, 100, 0, 0, 100, 100}),
         box(500, 500, 600, 600)},
        {"three quarters", CGM_CIRCULAR_ARC_CENTRE, Params().words({500, 500, 0, 100, 100, 0, 100}),
         box(400, 400, 600, 600)},
        {"ellipse", CGM_ELLIPSE, Params().words({700, 700, 800, 700, 700, 750}), box(600, 650, 800, 750)},
        {"cells", CGM_CELL_ARRAY, Params().words({100, 100, 300, 200, 300, 100, 2, 2, 8, 1}).raw(cells),
         box(100, 100, 300, 200)},
        {"polygon set", CGM_POLYGON_SET, Params().words({0, 0, 1, 90, 0, 1, 45, 60, 3}), box(0, 0, 90, 60)},
    };
    const std::map<std::string, Box> bounds = boundsByStructure(cases);
    for (const PrimitiveCase& c : cases) {
        ASSERT_TRUE(bounds.count(c.id)) << c.id;
        const Box& got = bounds.at(c.id);
        EXPECT_NEAR(got.left, c.expected.left, 1e-3) << c.id;
        EXPECT_NEAR(got.bottom, c.expected.bottom, 1e-3) << c.id;
        EXPECT_NEAR(got.right, c.expected.right, 1e-3) << c.id;
        EXPECT_NEAR(got.top, c.expected.top, 1e-3) << c.id;
    }
}

TEST(StructureTree, TextAndMarkersAreBoxedAboutTheirPlaces)
{
    const std::vector<PrimitiveCase> cases = {
        {"marker", CGM_POLYMARKER, Params().words({500, 500}), {}},
        {"text", CGM_TEXT, Params().words({100, 100, 1}).string("abcd"), {}},
    };
    const std::map<std::string, Box> bounds = boundsByStructure(cases);
    const Box& marker = bounds.at("marker");
    ASSERT_FALSE(marker.empty());
    // Left and right sum to twice the centre whatever the width, as in 495 + 505 = 1000, so the
    // marker's size stays open here.
    EXPECT_NEAR(marker.left + marker.right, 1000, 1e-6);  // centred on its point
    EXPECT_NEAR(marker.bottom + marker.top, 1000, 1e-6);
    EXPECT_LT(marker.right - marker.left, 100);

    // The default height is a hundredth of the extent's longer side: 10.
    const Box& text = bounds.at("text");
    ASSERT_FALSE(text.empty());
    EXPECT_NEAR(text.left, 100, 1e-6);
    // With a height of 10 the box reaches from 97 to 110: three tenths of a height below the
    // text's point and one height above it.
    EXPECT_NEAR(text.bottom, 100 - 0.3 * 10, 1e-6);
    EXPECT_NEAR(text.top, 100 + 10, 1e-6);
    EXPECT_GT(text.right, 100 + 3 * 5);  // four characters, each a good part of the height wide
    EXPECT_LT(text.right, 100 + 4 * 10);
}

TEST(StructureTree, PicturesAreNamedAndTheirStructuresEndWithThem)
{
    MetafileBuilder file;
    file.standardHead()
        .element(CGM_BEGIN_APPLICATION_STRUCTURE, Params().string("open").string("layer").word(0))
        .element(CGM_BEGIN_APPLICATION_STRUCTURE_BODY)
        .polyline({{1, 2}, {3, 4}})
        .endPicture()  // the structure is still open
        .beginPicture("Second & last")
        .vdcExtent(0, 0, 200, 100)
        .beginPictureBody()
        .polyline({{10, 20}, {30, 40}})
        .standardTail();
    const structure::TreeReading reading =
        structure::readStructureTree(writeTempFile("two.cgm", file.bytes()));
    ASSERT_TRUE(reading.ok);
    ASSERT_EQ(reading.tree.pictures.size(), 2u);
    const structure::Picture& first = reading.tree.pictures[0];
    EXPECT_EQ(first.name, "PICTURE");
    // The end of the picture also closes the open structure, which is kept as a root with the box
    // of its polyline.
    ASSERT_EQ(first.roots.size(), 1u);
    EXPECT_DOUBLE_EQ(first.nodes[0].bounds.right, 3);
    const structure::Picture& second = reading.tree.pictures[1];
    EXPECT_EQ(second.name, "Second & last");
    // The second polyline lies in no structure, so it makes no node but still counts towards the
    // picture's own bounds.
    EXPECT_TRUE(second.nodes.empty());
    EXPECT_DOUBLE_EQ(second.bounds.top, 40);
    EXPECT_EQ(second.extentMax.x, 200);
    // The image is drawn with the last extent: (30, 40) of 200 x 100 on 400 x 200.
    const auto pixels = structure::pixelBox(reading.tree, 400, 200, second.bounds);
    ASSERT_TRUE(pixels.has_value());
    // 400 pixels for 200 units is a scale of 2, so x = 30 lands on 60.
    EXPECT_DOUBLE_EQ(pixels->right, 60);
    // Pixel rows count downwards from the top edge, so y = 40 becomes 200 - 40 * 2 = 120.
    EXPECT_DOUBLE_EQ(pixels->top, 200 - 80);
}

}  // namespace
