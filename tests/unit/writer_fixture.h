// Shared by the writer's unit tests: a vector built with the vector kernel's
// add operations, saved through fltSave, and the saved bytes taken apart.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "filter/cgmfilter.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/test_vector.h"
#include "tests/support/module_test.h"

// The bytes of one element as the element stream writes it.
inline Bytes element(CgmElementCode code, const Bytes& params = {})
{
    return MetafileBuilder().element(code, Params().raw(params)).bytes();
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
    // with the descriptor this test expects; `edgeWidthsDeclared` tells whether
    // it declares EDGE WIDTH SPECIFICATION MODE absolute after LINE WIDTH
    // SPECIFICATION MODE, as a picture that writes edge widths does.
    Bytes body()
    {
        EXPECT_EQ(save(), FLT_SUCCESS);
        const Bytes file = readFileBytes(path);
        const Bytes tail = {0x00, 0xA0, 0x00, 0x40};
        const Bytes edgeWidthMode = {0x20, 0xA2, 0x00, 0x00};
        edgeWidthsDeclared =
            file.size() >= EDGE_WIDTH_MODE_AT + edgeWidthMode.size() &&
            std::equal(edgeWidthMode.begin(), edgeWidthMode.end(), file.begin() + EDGE_WIDTH_MODE_AT);
        const size_t descriptor = DESCRIPTOR_SIZE + (edgeWidthsDeclared ? edgeWidthMode.size() : 0);
        if (file.size() < descriptor + tail.size()) {
            ADD_FAILURE() << "a file of " << file.size() << " bytes";
            return {};
        }
        EXPECT_EQ(Bytes(file.end() - 4, file.end()), tail);
        return Bytes(file.begin() + descriptor, file.end() - 4);
    }

    static constexpr size_t DESCRIPTOR_SIZE = 46;     // BEGIN METAFILE .. BEGIN PICTURE BODY
    static constexpr size_t EDGE_WIDTH_MODE_AT = 34;  // after LINE WIDTH SPECIFICATION MODE
    bool edgeWidthsDeclared = false;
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
