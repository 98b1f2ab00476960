// Shared by the writer's unit tests: a vector built with the vector kernel's
// add operations, saved through fltSave, and the saved bytes taken apart.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "filter/cgmfilter.h"
#include "host/vector_kernel.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/support/module_test.h"

// A host vector that tests fill through vkAdd*.
class TestVector {
public:
    TestVector() { vkInit(&vector); }
    ~TestVector() { vkFree(&vector); }
    TestVector(const TestVector&) = delete;
    TestVector& operator=(const TestVector&) = delete;

    void extent(float x1, float y1, float x2, float y2)
    {
        vector.extentMin = {x1, y1, 0, 0};
        vector.extentMax = {x2, y2, 0, 0};
    }

    int32_t pen(uint32_t style, int32_t width, PackedRgb colour)
    {
        const PenDescriptor pen{sizeof(PenDescriptor), 1, {style, width, width, colour}};
        return vkAddPen(&vector, &pen);
    }

    int32_t brush(uint32_t style, PackedRgb colour, int32_t hatch)
    {
        const BrushDescriptor brush{sizeof(BrushDescriptor), 1, {style, colour, hatch}};
        return vkAddBrush(&vector, &brush);
    }

    void line(float x1, float y1, float x2, float y2, int32_t pen)
    {
        LineObject line{header(sizeof(LineObject), OBJECT_LINE), at(x1, y1), at(x2, y2), pen};
        ASSERT_EQ(vkAddLine(&vector, &line), FLT_SUCCESS);
    }

    void polygon(std::initializer_list<std::pair<float, float>> corners, int32_t pen, int32_t brush)
    {
        PolygonObject polygon{};
        polygon.header = header(sizeof(PolygonObject), OBJECT_POLYGON);
        int corner = 0;
        for (auto [x, y] : corners)
            polygon.corners[corner++] = at(x, y);
        polygon.pen = pen;
        polygon.brush = brush;
        ASSERT_EQ(vkAddPolygon(&vector, &polygon), FLT_SUCCESS);
    }

    void ellipse(float cx, float cy, float radiusX, float radiusY, int32_t pen, int32_t brush)
    {
        EllipseObject ellipse{};
        ellipse.header = header(sizeof(EllipseObject), OBJECT_ELLIPSE);
        ellipse.centre = at(cx, cy);
        ellipse.fullFigure = 1;
        ellipse.radiusX = radiusX;
        ellipse.radiusY = radiusY;
        ellipse.pen = pen;
        ellipse.brush = brush;
        ASSERT_EQ(vkAddEllipse(&vector, &ellipse), FLT_SUCCESS);
    }

    void arc(float cx, float cy, float radius, std::pair<float, float> start, std::pair<float, float> end,
             int32_t pen, int32_t brush)
    {
        EllipseObject arc{};
        arc.header = header(sizeof(EllipseObject), OBJECT_ELLIPSE);
        arc.centre = at(cx, cy);
        arc.start = at(start.first, start.second);
        arc.end = at(end.first, end.second);
        arc.fullFigure = 0;
        arc.radiusX = arc.radiusY = radius;
        arc.pen = pen;
        arc.brush = brush;
        ASSERT_EQ(vkAddEllipse(&vector, &arc), FLT_SUCCESS);
    }

    void text(float x, float y, const std::string& characters, float height, PackedRgb colour)
    {
        TextObject text{};
        text.header = header(sizeof(TextObject), OBJECT_TEXT);
        text.position = at(x, y);
        text.colour = colour;
        text.height = height;
        text.width = height * static_cast<float>(characters.size());
        storeAddress(text.text, characters.c_str());
        ASSERT_EQ(vkAddText(&vector, &text), FLT_SUCCESS);
    }

    // The stored object item at `index`, to be bent into shapes the add
    // operations do not make.
    template <typename Item>
    Item& item(int32_t index)
    {
        return *static_cast<Item*>(vkGetItem(&vector.objects, index));
    }

    VectorHandle vector{};

private:
    static ObjectHeader header(uint32_t size, uint32_t type) { return {size, type, 0, 0}; }
    static VectorPoint at(float x, float y) { return {x, y, 0, 0}; }
};

// The bytes of one element as the element stream writes it.
inline Bytes element(int32_t elementClass, int32_t elementId, const Bytes& params = {})
{
    return MetafileBuilder().element(elementClass, elementId, Params().raw(params)).bytes();
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class WriterTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        path = writeTempFile("writer.cgm", {});
        vector.extent(0, 0, 400, 300);
        vector.vector.background = 0xFFFFFF;
    }

    void TearDown() override
    {
        vkFree(&vector.vector);
        ModuleTest::TearDown();
    }

    int32_t save()
    {
        SaveRequest request{};
        request.fileName = path.c_str();
        setSavedVector(request, &vector.vector);
        return fltSave(&request);
    }

    // The elements between BEGIN PICTURE BODY and END PICTURE of a file saved
    // with the descriptor this test expects.
    Bytes body()
    {
        EXPECT_EQ(save(), FLT_SUCCESS);
        const Bytes file = readFileBytes(path);
        const Bytes tail = {0x00, 0xA0, 0x00, 0x40};
        if (file.size() < DESCRIPTOR_SIZE + tail.size()) {
            ADD_FAILURE() << "a file of " << file.size() << " bytes";
            return {};
        }
        EXPECT_EQ(Bytes(file.end() - 4, file.end()), tail);
        return Bytes(file.begin() + DESCRIPTOR_SIZE, file.end() - 4);
    }

    static constexpr size_t DESCRIPTOR_SIZE = 42;  // BEGIN METAFILE .. BEGIN PICTURE BODY
    TestVector vector;
    std::string path;
};

// Failures show bytes in hex.
inline std::string hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
        text += ' ';
    }
    return text;
}
