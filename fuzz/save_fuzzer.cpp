// fltSave of a vector built from the input: pens, brushes and objects with any
// values, items bent afterwards the way a careless host might (indices that
// lead nowhere, coordinates that are not finite, unknown object types). Every
// such vector must save, the file must load, and what loads must save again to
// the same bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <limits>
#include <string>

#include "fuzz/entry_checks.h"
#include "fuzz/memory_file.h"

namespace {

// Four of the eight choices are NaN, the two infinities and the largest finite float; one is any
// finite float, and three are whole numbers from -40000 to 40000, so that many values stay
// ordinary. Once the input is used up the range draw returns its minimum, 0, so every further call
// gives NaN.
float anyFloat(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return std::numeric_limits<float>::infinity();
        case 2:
            return -std::numeric_limits<float>::infinity();
        case 3:
            return std::numeric_limits<float>::max();
        case 4:
            return input.ConsumeFloatingPoint<float>();
        default:
            return static_cast<float>(input.ConsumeIntegralInRange(-40000, 40000));
    }
}

VectorPoint anyPoint(FuzzedDataProvider& input)
{
    // A braced list is evaluated left to right, so x takes its input before y and a kept input
    // replays the same way with any compiler.
    return {anyFloat(input), anyFloat(input), 0, 0};
}

void addPen(FuzzedDataProvider& input, VectorHandle* vector)
{
    // The style, width and colour words are unrestricted, so a pen may carry a style no host would
    // use.
    PenDescriptor pen{sizeof(PenDescriptor), 1, {}};
    pen.pen = {input.ConsumeIntegral<uint32_t>(), input.ConsumeIntegral<int32_t>(), 0,
               input.ConsumeIntegral<uint32_t>()};
    vkAddPen(vector, &pen);
}

void addBrush(FuzzedDataProvider& input, VectorHandle* vector)
{
    BrushDescriptor brush{sizeof(BrushDescriptor), 1, {}};
    brush.brush = {input.ConsumeIntegral<uint32_t>(), input.ConsumeIntegral<uint32_t>(),
                   input.ConsumeIntegral<int32_t>()};
    vkAddBrush(vector, &brush);
}

void addObject(FuzzedDataProvider& input, VectorHandle* vector, int kind)
{
    // Both indices are drawn for every kind, even a line, which has no brush, and a text, which
    // uses neither. Negative values lead to no item, and values up to 4 may lie past the pens or
    // brushes added so far.
    const int32_t pen = input.ConsumeIntegralInRange(-2, 4);
    const int32_t brush = input.ConsumeIntegralInRange(-2, 4);
    switch (kind) {
        case 0: {
            LineObject line{{sizeof(LineObject), OBJECT_LINE, 0, 0}, anyPoint(input), anyPoint(input), pen};
            vkAddLine(vector, &line);
            break;
        }
        case 1: {
            PolygonObject polygon{};
            polygon.header = {sizeof(PolygonObject), OBJECT_POLYGON, 0, 0};
            for (VectorPoint& corner : polygon.corners)
                corner = anyPoint(input);
            polygon.pen = pen;
            polygon.brush = brush;
            vkAddPolygon(vector, &polygon);
            break;
        }
        case 2: {
            EllipseObject ellipse{};
            ellipse.header = {sizeof(EllipseObject), OBJECT_ELLIPSE, 0, 0};
            ellipse.centre = anyPoint(input);
            ellipse.start = anyPoint(input);
            ellipse.end = anyPoint(input);
            // Both -1 and 1 are non-zero, while 0 asks for an arc.
            ellipse.fullFigure = input.ConsumeIntegralInRange(-1, 1);
            ellipse.radiusX = anyFloat(input);
            // Copying radiusX about half the time makes circles and circular arcs common; two
            // independent draws would seldom be equal.
            ellipse.radiusY = input.ConsumeBool() ? ellipse.radiusX : anyFloat(input);
            ellipse.pen = pen;
            ellipse.brush = brush;
            vkAddEllipse(vector, &ellipse);
            break;
        }
        default: {
            // The string may hold zero bytes, and as only its address is passed on, the text ends
            // at the first one. It must outlive the vkAddText call below.
            const std::string characters = input.ConsumeRandomLengthString(800);
            TextObject text{};
            text.header = {sizeof(TextObject), OBJECT_TEXT, 0, 0};
            text.position = anyPoint(input);
            text.colour = input.ConsumeIntegral<uint32_t>();
            text.height = anyFloat(input);
            storeAddress(text.text, characters.c_str());
            vkAddText(vector, &text);
        }
    }
}

// Overwrites one 32-bit word of an object that is not a text, other than its
// type, or gives it a type the writer does not know. Texts keep their words:
// their characters belong to the kernel.
void bendObject(FuzzedDataProvider& input, VectorHandle* vector)
{
    // An empty list would make the range below 0 to -1, which FuzzedDataProvider answers by
    // aborting.
    if (vector->objects.count == 0)
        return;
    auto* words = static_cast<uint32_t*>(
        vkGetItem(&vector->objects, input.ConsumeIntegralInRange(0, vector->objects.count - 1)));
    if (words == nullptr || words[1] == OBJECT_TEXT)
        return;
    if (input.ConsumeBool()) {
        // The new type is 4 to 259, or all bits set.
        words[1] = input.ConsumeBool() ? 4 + input.ConsumeIntegral<uint8_t>() : 0xFFFFFFFFu;
        return;
    }
    const size_t item = words[1] == OBJECT_LINE      ? sizeof(LineItem)
                        : words[1] == OBJECT_POLYGON ? sizeof(PolygonItem)
                                                     : sizeof(EllipseItem);
    // The four header words are left alone, and item / 4 - 1 is the last word of the item: 32
    // bytes would give words 4 to 7.
    const size_t word = input.ConsumeIntegralInRange<size_t>(4, item / 4 - 1);
    words[word] = input.ConsumeIntegral<uint32_t>();
}

// Items refer to points by index, so changing a stored point alters an object after it was added,
// without touching the object itself.
void bendPoint(FuzzedDataProvider& input, VectorHandle* vector)
{
    if (vector->points.count == 0)
        return;
    auto* point = static_cast<VectorPoint*>(
        vkGetItem(&vector->points, input.ConsumeIntegralInRange(0, vector->points.count - 1)));
    if (point != nullptr)
        *(input.ConsumeBool() ? &point->x : &point->y) = anyFloat(input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One file serves the whole process; each save replaces what the previous input left in it.
    static MemoryFile saved("cgm-save-output");
    FuzzedDataProvider input(data, size);
    const entry_checks::Holdings before = entry_checks::holdings(saved.path());
    std::string problem;
    {
        // This block ends before the holdings are compared, so both vectors are released by then
        // and their storage does not count as leaked.
        entry_checks::HostVector host;
        VectorHandle* vector = &host.vector;
        vector->extentMin = anyPoint(input);
        vector->extentMax = anyPoint(input);
        vector->background = input.ConsumeIntegral<uint32_t>();
        // The cap bounds the work for one input. Stopping when the bytes run out matters too, as
        // every later draw would return its minimum and only add identical pens.
        for (int step = 0; step < 200 && input.remaining_bytes() > 0; ++step) {
            // Actions 2 to 5 become kinds 0 to 3: action 4, for instance, adds an ellipse and
            // action 5 a text.
            const int action = input.ConsumeIntegralInRange(0, 8);
            if (action == 0)
                addPen(input, vector);
            else if (action == 1)
                addBrush(input, vector);
            else if (action <= 5)
                addObject(input, vector, action - 2);
            else if (action <= 7)
                bendObject(input, vector);
            else
                bendPoint(input, vector);
        }
        const int32_t result = entry_checks::saveVector(vector, saved.path());
        if (result != FLT_SUCCESS) {
            problem = entry_checks::describe("fltSave failed", result);
        } else {
            // The stability check starts from the reloaded vector, not the built one, because only
            // values that have been through a file are expected to settle. It overwrites the saved
            // file, which is no longer needed once loaded.
            entry_checks::HostVector reloaded;
            const int32_t loaded = entry_checks::loadVector(saved.path(), &reloaded.vector);
            problem = loaded != FLT_SUCCESS
                          ? entry_checks::describe("the saved file did not load", loaded)
                          : entry_checks::checkSavedFormIsStable(reloaded.vector, saved.path());
        }
    }
    // Leaks are looked at only when nothing else failed, so the first problem is the one reported.
    if (problem.empty())
        problem = entry_checks::compareHoldings(before, entry_checks::holdings(saved.path()));
    expectNoProblem(problem);
    return 0;
}
