// The vector object model of the vector kernel.
//
// Every array of a VectorHandle is one block of equal-sized slots. The array
// field keeps the slot size in kernelWord, the block's address in
// kernelData[0] and the number of slots in kernelData[1]; count is the number
// of slots in use. Objects of every type share one slot size, large enough for
// the largest item, so that vkGetItem finds any object by its index. A text
// object owns a copy of its characters, one block more.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "kernel/vector_kernel.h"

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
constexpr int32_t FIRST_CAPACITY = 16;
constexpr int64_t MAX_ITEMS = std::numeric_limits<int32_t>::max();

std::atomic<int64_t> liveBlocks{0};

void* takeBlock(size_t size)
{
    void* block = std::malloc(size);
    if (block != nullptr)
        liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void giveBlock(void* block)
{
    if (block == nullptr)
        return;
    std::free(block);
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

unsigned char* storageOf(const VectorArray& array)
{
    return reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(array.kernelData[0]));
}

int64_t capacityOf(const VectorArray& array)
{
    return static_cast<int64_t>(array.kernelData[1]);
}

void setStorage(VectorArray& array, unsigned char* storage, int64_t capacity)
{
    array.kernelData[0] = reinterpret_cast<uintptr_t>(storage);
    array.kernelData[1] = static_cast<uint64_t>(capacity);
}

void* slotAt(const VectorArray& array, int32_t index)
{
    return storageOf(array) + static_cast<size_t>(index) * array.kernelWord;
}

void initArray(VectorArray& array, uint32_t slotSize)
{
    array.kernelWord = slotSize;
    array.count = 0;
    setStorage(array, nullptr, 0);
}

void releaseArray(VectorArray& array)
{
    giveBlock(storageOf(array));
    initArray(array, array.kernelWord);
}

// Makes room for `more` further items of `slotSize` bytes; false when the memory
// or the index range runs out. An empty array takes the slot size anew, so that
// a zero-filled record works like an initialised one.
bool reserve(VectorArray& array, int32_t more, uint32_t slotSize)
{
    if (storageOf(array) == nullptr)
        initArray(array, slotSize);
    const int64_t needed = static_cast<int64_t>(array.count) + more;
    if (needed > MAX_ITEMS)
        return false;
    if (needed <= capacityOf(array))
        return true;
    int64_t capacity = capacityOf(array) < FIRST_CAPACITY ? FIRST_CAPACITY : capacityOf(array);
    while (capacity < needed)
        capacity *= 2;
    if (capacity > MAX_ITEMS)
        capacity = MAX_ITEMS;
    if (static_cast<uint64_t>(capacity) > std::numeric_limits<size_t>::max() / slotSize)
        return false;
    auto* grown = static_cast<unsigned char*>(takeBlock(static_cast<size_t>(capacity) * slotSize));
    if (grown == nullptr)
        return false;
    if (array.count > 0)
        std::memcpy(grown, storageOf(array), static_cast<size_t>(array.count) * slotSize);
    giveBlock(storageOf(array));
    setStorage(array, grown, capacity);
    return true;
}

// Appends one item of `size` bytes (at most the slot size) to a reserved array; its index.
int32_t append(VectorArray& array, const void* item, size_t size)
{
    void* slot = slotAt(array, array.count);
    std::memset(slot, 0, array.kernelWord);
    std::memcpy(slot, item, size);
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
    for (int32_t index = 0; index < objects.count; ++index) {
        if (isText(objects, index))
            giveBlock(const_cast<char*>(loadAddress(textItemAt(objects, index).text)));
    }
}

void releaseAll(VectorHandle& vector)
{
    releaseTexts(vector.objects);
    for (VectorArray VectorHandle::*array : ARRAYS)
        releaseArray(vector.*array);
}

char* copyText(const char* text)
{
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(takeBlock(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// Copies an array's items into a block of their own.
bool copyArray(VectorArray& destination, const VectorArray& source)
{
    initArray(destination, source.kernelWord);
    if (source.count <= 0 || storageOf(source) == nullptr || source.kernelWord == 0)
        return true;
    if (!reserve(destination, source.count, source.kernelWord))
        return false;
    std::memcpy(storageOf(destination), storageOf(source),
                static_cast<size_t>(source.count) * source.kernelWord);
    destination.count = source.count;
    return true;
}

// Gives every text object of a freshly copied object array characters of its own.
bool copyTexts(const VectorArray& objects)
{
    bool copied = true;
    for (int32_t index = 0; index < objects.count; ++index) {
        if (!isText(objects, index))
            continue;
        TextItem& item = textItemAt(objects, index);
        const char* original = loadAddress(item.text);
        char* text = copied && original != nullptr ? copyText(original) : nullptr;
        copied = copied && (text != nullptr || original == nullptr);
        // Once a copy failed, the texts not copied must not point into the source.
        storeAddress(item.text, text);
    }
    return copied;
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
    return static_cast<uint32_t>(append(vector.points, &point, sizeof point));
}

template <typename Item>
int32_t fileObject(VectorHandle& vector, const Item& item)
{
    append(vector.objects, &item, sizeof item);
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
    return append(items, descriptor, sizeof(Descriptor));
}

bool finite(const VectorPoint& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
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

}  // namespace

int64_t liveVectorBlocks()
{
    return liveBlocks.load(std::memory_order_relaxed);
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
    // The texts are copied right after the objects, so that the copy never
    // holds addresses of the source's characters.
    const bool copied = copyArray(copy.objects, source->objects) && copyTexts(copy.objects) &&
                        copyArray(copy.points, source->points) && copyArray(copy.pens, source->pens) &&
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
    bool found = false;
    VectorPoint low{}, high{};
    for (int32_t index = 0; index < vector->points.count; ++index) {
        const auto& point = *static_cast<const VectorPoint*>(slotAt(vector->points, index));
        if (!finite(point))
            continue;
        if (!found) {
            low = high = point;
            found = true;
            continue;
        }
        low.x = std::fmin(low.x, point.x);
        low.y = std::fmin(low.y, point.y);
        high.x = std::fmax(high.x, point.x);
        high.y = std::fmax(high.y, point.y);
    }
    if (found) {
        vector->extentMin.x = low.x;
        vector->extentMin.y = low.y;
        vector->extentMax.x = high.x;
        vector->extentMax.y = high.y;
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
    char* characters = copyText(loadAddress(text->text));
    if (characters == nullptr)
        return NO_MEMORY;
    if (!reserveObject(*vector, 1)) {
        giveBlock(characters);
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
