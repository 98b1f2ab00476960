// The vector object model of the vector kernel.
//
// Every array of a VectorHandle is one block of equal-sized slots
// (kernel/vector_storage.h); count is the number of slots in use. The object
// array has one small slot per object, in index order, the size of a line
// item, which lies in it whole. Any other item is larger; it lies in a slot of
// a second array, the large items, whose record the kernel keeps in its own
// words of the VectorHandle (kernelMiddle), and its small slot holds the item's
// type and that slot's index. So vkGetItem still finds any object by its index
// in one step.
//
// A line that starts where the previous line ended, bit for bit, and whose
// start is the last point filed, takes that point as its start: the segments
// of a polyline share their joints. A text object holds characters of its own,
// which copies of the vector share.
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "kernel/reference_vector_kernel.h"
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

// A small slot: a line item, or the place of a large item.
constexpr uint32_t OBJECT_SLOT = sizeof(LineItem);
constexpr uint32_t LARGE_SLOT =
    roundUp8(largestOf({sizeof(TextItem), sizeof(PolygonItem), sizeof(EllipseItem)}));
// vkGetItem tells the object array from the others by its slot size.
static_assert(OBJECT_SLOT != sizeof(VectorPoint) && OBJECT_SLOT != sizeof(PenDescriptor) &&
                  OBJECT_SLOT != sizeof(FontDescriptor) && OBJECT_SLOT != sizeof(BrushDescriptor) &&
                  OBJECT_SLOT != LARGE_SLOT,
              "the object array's slot size is its own");
static_assert(sizeof(VectorHandle::kernelMiddle) == sizeof(VectorArray), "the large items' record fits");

// The small slot of a large item: a header of the item's type (a line's slot
// always has a line's type, as vkAddLine takes no other), then the index of
// the item in the large items.
struct LargePlace {
    ObjectHeader header;
    uint32_t place;
    uint32_t unused[2];
};
static_assert(sizeof(LargePlace) == OBJECT_SLOT);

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

// The large items' record, kept in the kernel's words of the handle, which
// have no type of their own: it is copied out and back.
VectorArray largeItemsOf(const VectorHandle& vector)
{
    VectorArray large;
    std::memcpy(&large, vector.kernelMiddle, sizeof large);
    return large;
}

void setLargeItems(VectorHandle& vector, const VectorArray& large)
{
    std::memcpy(vector.kernelMiddle, &large, sizeof large);
}

void initArrays(VectorHandle& vector)
{
    initArray(vector.objects, OBJECT_SLOT);
    initArray(vector.points, sizeof(VectorPoint));
    initArray(vector.pens, sizeof(PenDescriptor));
    initArray(vector.fonts, sizeof(FontDescriptor));
    initArray(vector.brushes, sizeof(BrushDescriptor));
    VectorArray large;
    initArray(large, LARGE_SLOT);
    setLargeItems(vector, large);
}

bool holdsLine(const void* slot)
{
    return static_cast<const ObjectHeader*>(slot)->type == OBJECT_LINE;
}

// The item of a small slot: the slot itself, or the large item it places
// (null where the place lies past the large items, as after the host wrote
// another type into a line item).
void* itemOfSlot(const VectorHandle& vector, void* slot)
{
    if (holdsLine(slot))
        return slot;
    const uint32_t place = static_cast<const LargePlace*>(slot)->place;
    const VectorArray large = largeItemsOf(vector);
    if (place >= static_cast<uint32_t>(itemsInUse(large)))
        return nullptr;
    return slotAt(large, static_cast<int32_t>(place));
}

// The handle around an object array: the host hands vkGetItem its arrays where
// they lie in their VectorHandle.
const VectorHandle& handleOfObjects(const VectorArray& objects)
{
    return *reinterpret_cast<const VectorHandle*>(reinterpret_cast<const unsigned char*>(&objects) -
                                                  offsetof(VectorHandle, objects));
}

// Every large slot written: a count the host lowered must not leave texts
// behind, and the kernel's own count of large items never lies.
template <typename Visit>
void forEachText(const VectorArray& large, Visit visit)
{
    for (int32_t index = 0; index < itemsInUse(large); ++index) {
        const auto& item = *static_cast<const TextItem*>(slotAt(large, index));
        if (item.header.type == OBJECT_TEXT)
            visit(const_cast<char*>(loadAddress(item.text)));
    }
}

void releaseAll(VectorHandle& vector)
{
    VectorArray large = largeItemsOf(vector);
    forEachText(large, giveText);
    releaseStorage(large);
    setLargeItems(vector, large);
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

// Takes or gives back a hold on the characters of every text of the large items.
void holdTexts(const VectorArray& large, bool hold)
{
    if (hold)
        forEachText(large, shareText);
    else
        forEachText(large, giveText);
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

// The same, for an object whose item lies in the large items.
bool reserveLargeObject(VectorHandle& vector, int32_t points)
{
    VectorArray large = largeItemsOf(vector);
    const bool reserved = reserve(large, 1, LARGE_SLOT);
    setLargeItems(vector, large);
    return reserved && reserveObject(vector, points);
}

uint32_t filePoint(VectorHandle& vector, const VectorPoint& point)
{
    return static_cast<uint32_t>(append(vector.points, point));
}

// Whether the point at `filed` has the very bits of `point` (compared as two
// words, as a call to memcmp costs more than the comparison).
bool sameBits(const void* filed, const VectorPoint& point)
{
    uint64_t a[2], b[2];
    static_assert(sizeof a == sizeof point);
    std::memcpy(a, filed, sizeof a);
    std::memcpy(b, &point, sizeof b);
    return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
}

// Whether a new line may share the end of the vector's last object, where
// that object is a line and its end is the last point filed; that end's
// index in `end`. Past an object count the host lowered, the last object is
// an earlier one, and the points filed after it (by the objects cut off) keep
// its end from being the last point: nothing is shared then. (A flag and an
// out parameter, not an optional: this is on every line's path.)
bool sharableLineEnd(const VectorHandle& vector, uint32_t* end)
{
    const int32_t objects = itemsInUse(vector.objects), points = itemsInUse(vector.points);
    if (objects == 0 || points == 0 || points != vector.points.count)
        return false;
    // Only the two words asked for are read: the slot was written just before.
    const auto* slot = static_cast<const unsigned char*>(slotAt(vector.objects, objects - 1));
    uint32_t type;
    std::memcpy(&type, slot + offsetof(LineItem, header) + offsetof(ObjectHeader, type), sizeof type);
    std::memcpy(end, slot + offsetof(LineItem, b), sizeof *end);
    return type == OBJECT_LINE && *end == static_cast<uint32_t>(points - 1);
}

// The point a line starts at: the sharable end where it has the start's very
// bits, a point of its own otherwise. The bits compared are those of the point
// the line then takes.
uint32_t fileLineStart(VectorHandle& vector, const VectorPoint& start)
{
    uint32_t end = 0;
    if (sharableLineEnd(vector, &end) && sameBits(slotAt(vector.points, static_cast<int32_t>(end)), start))
        return end;
    return filePoint(vector, start);
}

// Writes a line item field by field into its reserved slot. Built aside and
// copied whole, the item would be read back as one block just after it was
// written in parts, which stalls the processor on every line.
int32_t fileLine(VectorHandle& vector, const ObjectHeader& header, uint32_t a, uint32_t b, int32_t pen)
{
    auto* slot = static_cast<unsigned char*>(slotAt(vector.objects, vector.objects.count));
    std::memcpy(slot + offsetof(LineItem, header), &header, sizeof header);
    std::memcpy(slot + offsetof(LineItem, a), &a, sizeof a);
    std::memcpy(slot + offsetof(LineItem, b), &b, sizeof b);
    std::memcpy(slot + offsetof(LineItem, pen), &pen, sizeof pen);
    static_assert(sizeof(LineItem) == OBJECT_SLOT && offsetof(LineItem, pen) + sizeof pen == OBJECT_SLOT);
    ++vector.objects.count;
    return SUCCESS;
}

// Files a large item and its small slot, both reserved.
template <typename Item>
int32_t fileLargeObject(VectorHandle& vector, const Item& item)
{
    VectorArray large = largeItemsOf(vector);
    LargePlace place{};
    place.header.type = item.header.type;
    place.place = static_cast<uint32_t>(append(large, item));
    setLargeItems(vector, large);
    append(vector.objects, place);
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
    // at hand, before the copy shares them; sharing the pages changes the
    // kernel's words of the source's record too, which go back to the source.
    VectorArray sourceLarge = largeItemsOf(*source);
    VectorArray copyLarge;
    holdTexts(sourceLarge, true);
    bool copied = copyArray(copyLarge, sourceLarge);
    setLargeItems(const_cast<VectorHandle&>(*source), sourceLarge);
    setLargeItems(copy, copyLarge);
    if (!copied)
        holdTexts(sourceLarge, false);
    copied = copied && copyArray(copy.objects, source->objects) && copyArray(copy.points, source->points) &&
             copyArray(copy.pens, source->pens) && copyArray(copy.fonts, source->fonts) &&
             copyArray(copy.brushes, source->brushes);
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
    for (int32_t index = 0; index < itemsInUse(vector->objects); ++index) {
        if (const void* item = itemOfSlot(*vector, slotAt(vector->objects, index)))
            includeObject(*vector, item, bounds);
    }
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
    const uint32_t a = fileLineStart(*vector, line->a);
    const uint32_t b = filePoint(*vector, line->b);
    return fileLine(*vector, line->header, a, b, line->pen);
}

int32_t vkAddText(VectorHandle* vector, const TextObject* text)
{
    if (vector == nullptr || !fits(text, OBJECT_TEXT) || loadAddress(text->text) == nullptr)
        return FAILURE;
    char* characters = takeText(loadAddress(text->text));
    if (characters == nullptr)
        return NO_MEMORY;
    if (!reserveLargeObject(*vector, 1)) {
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
    return fileLargeObject(*vector, item);
}

int32_t vkAddPolygon(VectorHandle* vector, const PolygonObject* polygon)
{
    if (vector == nullptr || !fits(polygon, OBJECT_POLYGON))
        return FAILURE;
    if (!reserveLargeObject(*vector, 4))
        return NO_MEMORY;
    PolygonItem item{};
    item.header = polygon->header;
    for (int corner = 0; corner < 4; ++corner)
        item.corners[corner] = filePoint(*vector, polygon->corners[corner]);
    item.pen = polygon->pen;
    item.brush = polygon->brush;
    return fileLargeObject(*vector, item);
}

int32_t vkAddEllipse(VectorHandle* vector, const EllipseObject* ellipse)
{
    if (vector == nullptr || !fits(ellipse, OBJECT_ELLIPSE))
        return FAILURE;
    if (!reserveLargeObject(*vector, 3))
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
    return fileLargeObject(*vector, item);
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
    void* slot = slotAt(items, index);
    return items.kernelWord == OBJECT_SLOT ? itemOfSlot(handleOfObjects(items), slot) : slot;
}

}  // namespace kernel
