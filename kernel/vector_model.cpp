// The vector object model of the vector kernel.
//
// Every array of a VectorHandle is one block of equal-sized slots
// (kernel/vector_storage.h); count is the number of slots in use. Objects of
// every type share one slot size, large enough for the largest item, so that
// vkGetItem finds any object by its index. A text object holds characters of
// its own, which copies of the vector share.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "kernel/vector_kernel.h"
#include "kernel/vector_storage.h"

namespace kernel {
namespace {

constexpr int32_t SUCCESS = 1;
constexpr int32_t FAILURE = 0;
constexpr int32_t NO_MEMORY = -1;
constexpr int32_t NO_INDEX = -1;

constexpr size_t largestOf(std::initializer_list<size_t> sizes)
{
    size_t largest = 0;
    for (size_t size : sizes)
        largest = size > largest ? size : largest;
    return largest;
}

constexpr size_t roundUp8(size_t size)
{
    return (size + 7) / 8 * 8;
}

constexpr uint32_t OBJECT_SLOT =
    roundUp8(largestOf({sizeof(LineItem), sizeof(TextItem), sizeof(PolygonItem), sizeof(EllipseItem)}));
// The items of an array that lie in its block: `count` is written in the host's
// record, so a count that lies is held to what the block holds.
int32_t itemsInUse(const VectorArray& array)
{
    if (storageOf(array) == nullptr || array.count <= 0)
        return 0;
    return array.count < capacityOf(array) ? array.count : static_cast<int32_t>(capacityOf(array));
}

void* slotAt(const VectorArray& array, int32_t index)
{
    return storageOf(array) + static_cast<size_t>(index) * array.kernelWord;
}

// Makes room for `more` further items of `slotSize` bytes; false when the memory
// or the index range runs out. An empty array takes the slot size anew, so that
// a zero-filled record works like an initialised one.
inline bool reserve(VectorArray& array, int32_t more, uint32_t slotSize)
{
    if (storageOf(array) != nullptr && static_cast<int64_t>(array.count) + more <= capacityOf(array))
        return array.count >= 0;  // the common case, kept cheap: most adds need no new block
    if (storageOf(array) == nullptr)
        initArray(array, slotSize);
    return array.count >= 0 && growStorage(array, static_cast<int64_t>(array.count) + more);
}

// Appends one item (at most the slot size) to a reserved array, the rest of
// its slot zero; its index. The item's size is known here, so that copying a
// point or an object costs no call into the C library.
template <typename Item>
int32_t append(VectorArray& array, const Item& item)
{
    auto* slot = static_cast<unsigned char*>(slotAt(array, array.count));
    std::memcpy(slot, &item, sizeof item);
    if (array.kernelWord > sizeof item)
        std::memset(slot + sizeof item, 0, array.kernelWord - sizeof item);
    return array.count++;
}

constexpr VectorArray VectorHandle::*ARRAYS[] = {&VectorHandle::objects, &VectorHandle::points,
                                                 &VectorHandle::pens, &VectorHandle::fonts,
                                                 &VectorHandle::brushes};

void initArrays(VectorHandle& vector)
{
    initArray(vector.objects, OBJECT_SLOT);
    initArray(vector.points, sizeof(VectorPoint));
    initArray(vector.pens, sizeof(PenDescriptor));
    initArray(vector.fonts, sizeof(FontDescriptor));
    initArray(vector.brushes, sizeof(BrushDescriptor));
}

bool isText(const VectorArray& objects, int32_t index)
{
    return static_cast<const ObjectHeader*>(slotAt(objects, index))->type == OBJECT_TEXT;
}

TextItem& textItemAt(const VectorArray& objects, int32_t index)
{
    return *static_cast<TextItem*>(slotAt(objects, index));
}

void releaseTexts(const VectorArray& objects)
{
    // Every slot written, not only `count` of them: slots never used are zero,
    // and a count the host lowered must not leave texts behind.
    const auto slots = static_cast<int32_t>(writtenSlots(objects));
    for (int32_t index = 0; index < slots; ++index) {
        if (isText(objects, index))
            giveText(const_cast<char*>(loadAddress(textItemAt(objects, index).text)));
    }
}

void releaseAll(VectorHandle& vector)
{
    releaseTexts(vector.objects);
    for (VectorArray VectorHandle::*array : ARRAYS)
        releaseStorage(vector.*array);
}

// Copies an array's items: the source's pages shared until written where the
// storage allows it, into a block of their own otherwise.
bool copyArray(VectorArray& destination, const VectorArray& source)
{
    initArray(destination, source.kernelWord);
    const int32_t items = itemsInUse(source);
    if (items == 0 || source.kernelWord == 0)
        return true;
    if (shareStorage(destination, source, items))
        return true;
    if (!reserve(destination, items, source.kernelWord))
        return false;
    std::memcpy(storageOf(destination), storageOf(source), static_cast<size_t>(items) * source.kernelWord);
    destination.count = items;
    return true;
}

// Takes or gives back a hold on the characters of every text object of `objects`.
void holdTexts(const VectorArray& objects, bool hold)
{
    for (int32_t index = 0; index < itemsInUse(objects); ++index) {
        if (!isText(objects, index))
            continue;
        char* text = const_cast<char*>(loadAddress(textItemAt(objects, index).text));
        if (hold)
            shareText(text);
        else
            giveText(text);
    }
}

template <typename Record>
bool fits(const Record* record, uint32_t type)
{
    return record != nullptr && record->header.size >= sizeof(Record) && record->header.type == type;
}

// Room for one object and its points, so that an add either files all of them or nothing.
bool reserveObject(VectorHandle& vector, int32_t points)
{
    return reserve(vector.points, points, sizeof(VectorPoint)) && reserve(vector.objects, 1, OBJECT_SLOT);
}

uint32_t filePoint(VectorHandle& vector, const VectorPoint& point)
{
    return static_cast<uint32_t>(append(vector.points, point));
}

template <typename Item>
int32_t fileObject(VectorHandle& vector, const Item& item)
{
    append(vector.objects, item);
    return SUCCESS;
}

template <typename Descriptor>
int32_t addDescriptor(VectorHandle* vector, VectorArray VectorHandle::*array, const Descriptor* descriptor)
{
    if (vector == nullptr || descriptor == nullptr || descriptor->size < sizeof(Descriptor))
        return NO_INDEX;
    VectorArray& items = vector->*array;
    if (!reserve(items, 1, sizeof(Descriptor)))
        return NO_INDEX;
    return append(items, *descriptor);
}

// Width over height of the extent, or 0 when the extent has no usable size.
double aspectOf(const VectorHandle& vector)
{
    const double width = std::fabs(static_cast<double>(vector.extentMax.x) - vector.extentMin.x);
    const double height = std::fabs(static_cast<double>(vector.extentMax.y) - vector.extentMin.y);
    if (!std::isfinite(width) || !std::isfinite(height) || width == 0 || height == 0)
        return 0;
    return width / height;
}

int32_t toPixels(double size)
{
    const double rounded = std::round(size);
    if (!(rounded >= 1))
        return 1;
    if (rounded >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

// The box around what the objects draw, for a vector without an extent.
struct Bounds {
    bool found = false;
    struct {
        double x, y;
    } low{}, high{};

    void include(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        if (!found) {
            low = high = {x, y};
            found = true;
            return;
        }
        low = {std::fmin(low.x, x), std::fmin(low.y, y)};
        high = {std::fmax(high.x, x), std::fmax(high.y, y)};
    }
};

void includePoint(const VectorHandle& vector, uint32_t index, Bounds& bounds)
{
    if (index >= static_cast<uint32_t>(itemsInUse(vector.points)))
        return;
    const auto& point = *static_cast<const VectorPoint*>(slotAt(vector.points, static_cast<int32_t>(index)));
    bounds.include(point.x, point.y);
}

// A line's ends, a polygon's corners, an ellipse's box about its centre (an
// arc's start and end points are directions, not points of the drawing), a
// text's position.
void includeObject(const VectorHandle& vector, const void* item, Bounds& bounds)
{
    switch (static_cast<const ObjectHeader*>(item)->type) {
        case OBJECT_LINE: {
            const auto& line = *static_cast<const LineItem*>(item);
            includePoint(vector, line.a, bounds);
            includePoint(vector, line.b, bounds);
            break;
        }
        case OBJECT_POLYGON:
            for (uint32_t corner : static_cast<const PolygonItem*>(item)->corners)
                includePoint(vector, corner, bounds);
            break;
        case OBJECT_ELLIPSE: {
            const auto& ellipse = *static_cast<const EllipseItem*>(item);
            if (ellipse.centre >= static_cast<uint32_t>(itemsInUse(vector.points)))
                break;
            const auto& centre =
                *static_cast<const VectorPoint*>(slotAt(vector.points, static_cast<int32_t>(ellipse.centre)));
            const double rx = std::fabs(static_cast<double>(ellipse.radiusX));
            const double ry = std::fabs(static_cast<double>(ellipse.radiusY));
            bounds.include(centre.x - rx, centre.y - ry);
            bounds.include(centre.x + rx, centre.y + ry);
            break;
        }
        case OBJECT_TEXT:
            includePoint(vector, static_cast<const TextItem*>(item)->position, bounds);
            break;
        default:
            break;
    }
}

}  // namespace

int64_t liveVectorBlocks()
{
    return liveStorageBlocks();
}

int32_t vkInit(VectorHandle* vector)
{
    if (vector == nullptr)
        return FAILURE;
    std::memset(vector, 0, sizeof *vector);
    initArrays(*vector);
    return SUCCESS;
}

int32_t vkFree(VectorHandle* vector)
{
    if (vector == nullptr)
        return FAILURE;
    releaseAll(*vector);
    return vkInit(vector);
}

int32_t vkCopy(VectorHandle* destination, const VectorHandle* source)
{
    if (destination == nullptr || source == nullptr)
        return FAILURE;
    if (destination == source)
        return SUCCESS;
    // Build the copy aside, so that a failure leaves the destination as it was.
    VectorHandle copy;
    std::memcpy(&copy, source, sizeof copy);
    initArrays(copy);
    // The copy's holds on the texts are taken from the source, whose pages are
    // at hand, before the copy shares them.
    holdTexts(source->objects, true);
    bool copied = copyArray(copy.objects, source->objects);
    if (!copied)
        holdTexts(source->objects, false);
    copied = copied && copyArray(copy.points, source->points) && copyArray(copy.pens, source->pens) &&
             copyArray(copy.fonts, source->fonts) && copyArray(copy.brushes, source->brushes);
    if (!copied) {
        releaseAll(copy);
        return NO_MEMORY;
    }
    releaseAll(*destination);
    std::memcpy(destination, &copy, sizeof copy);
    return SUCCESS;
}

int32_t vkFinalize(VectorHandle* vector)
{
    if (vector == nullptr)
        return FAILURE;
    if (aspectOf(*vector) != 0)
        return SUCCESS;
    Bounds bounds;
    for (int32_t index = 0; index < itemsInUse(vector->objects); ++index)
        includeObject(*vector, slotAt(vector->objects, index), bounds);
    if (bounds.found) {
        vector->extentMin.x = static_cast<float>(bounds.low.x);
        vector->extentMin.y = static_cast<float>(bounds.low.y);
        vector->extentMax.x = static_cast<float>(bounds.high.x);
        vector->extentMax.y = static_cast<float>(bounds.high.y);
    }
    return SUCCESS;
}

int32_t vkAdjustSize(VectorHandle* vector, int32_t mode, int32_t* width, int32_t* height)
{
    if (vector == nullptr || width == nullptr || height == nullptr)
        return FAILURE;
    const double aspect = aspectOf(*vector);
    if (aspect == 0 || *width <= 0 || *height <= 0)
        return SUCCESS;
    switch (mode) {
        case 2:
            if (static_cast<double>(*width) / *height > aspect)
                *width = toPixels(*height * aspect);
            else
                *height = toPixels(*width / aspect);
            break;
        case 3:
            *height = toPixels(*width / aspect);
            break;
        case 4:
            *width = toPixels(*height * aspect);
            break;
        default:
            break;
    }
    return SUCCESS;
}

int32_t vkAddPen(VectorHandle* vector, const PenDescriptor* pen)
{
    return addDescriptor(vector, &VectorHandle::pens, pen);
}

int32_t vkAddFont(VectorHandle* vector, const FontDescriptor* font)
{
    return addDescriptor(vector, &VectorHandle::fonts, font);
}

int32_t vkAddBrush(VectorHandle* vector, const BrushDescriptor* brush)
{
    return addDescriptor(vector, &VectorHandle::brushes, brush);
}

int32_t vkAddLine(VectorHandle* vector, const LineObject* line)
{
    if (vector == nullptr || !fits(line, OBJECT_LINE))
        return FAILURE;
    if (!reserveObject(*vector, 2))
        return NO_MEMORY;
    LineItem item{};
    item.header = line->header;
    item.a = filePoint(*vector, line->a);
    item.b = filePoint(*vector, line->b);
    item.pen = line->pen;
    return fileObject(*vector, item);
}

int32_t vkAddText(VectorHandle* vector, const TextObject* text)
{
    if (vector == nullptr || !fits(text, OBJECT_TEXT) || loadAddress(text->text) == nullptr)
        return FAILURE;
    char* characters = takeText(loadAddress(text->text));
    if (characters == nullptr)
        return NO_MEMORY;
    if (!reserveObject(*vector, 1)) {
        giveText(characters);
        return NO_MEMORY;
    }
    TextItem item{};
    item.header = text->header;
    item.position = filePoint(*vector, text->position);
    item.colour = text->colour;
    item.word36 = text->word36;
    item.font = text->font;
    item.width = text->width;
    item.height = text->height;
    item.word52 = text->word52;
    item.word56 = text->word56;
    item.word60 = text->word60;
    storeAddress(item.text, characters);
    return fileObject(*vector, item);
}

int32_t vkAddPolygon(VectorHandle* vector, const PolygonObject* polygon)
{
    if (vector == nullptr || !fits(polygon, OBJECT_POLYGON))
        return FAILURE;
    if (!reserveObject(*vector, 4))
        return NO_MEMORY;
    PolygonItem item{};
    item.header = polygon->header;
    for (int corner = 0; corner < 4; ++corner)
        item.corners[corner] = filePoint(*vector, polygon->corners[corner]);
    item.pen = polygon->pen;
    item.brush = polygon->brush;
    return fileObject(*vector, item);
}

int32_t vkAddEllipse(VectorHandle* vector, const EllipseObject* ellipse)
{
    if (vector == nullptr || !fits(ellipse, OBJECT_ELLIPSE))
        return FAILURE;
    if (!reserveObject(*vector, 3))
        return NO_MEMORY;
    EllipseItem item{};
    item.header = ellipse->header;
    item.centre = filePoint(*vector, ellipse->centre);
    item.start = filePoint(*vector, ellipse->start);
    item.end = filePoint(*vector, ellipse->end);
    item.fullFigure = ellipse->fullFigure;
    item.radiusX = ellipse->radiusX;
    item.radiusY = ellipse->radiusY;
    item.word76 = ellipse->word76;
    item.word80 = ellipse->word80;
    item.pen = ellipse->pen;
    item.brush = ellipse->brush;
    return fileObject(*vector, item);
}

int32_t vkCopyPoint(VectorPoint* destination, const VectorPoint* source)
{
    if (destination == nullptr || source == nullptr)
        return FAILURE;
    std::memmove(destination, source, sizeof *destination);
    return SUCCESS;
}

void* vkGetItem(const void* array, int32_t index)
{
    if (array == nullptr)
        return nullptr;
    const auto& items = *static_cast<const VectorArray*>(array);
    if (index < 0 || index >= items.count || storageOf(items) == nullptr || index >= capacityOf(items))
        return nullptr;
    return slotAt(items, index);
}

}  // namespace kernel
