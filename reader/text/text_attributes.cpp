// Text attributes: FONT LIST and the attributes that shape a text. Each records
// its value in the reader's text state (reader/text/text_state.h); the text
// primitives use them when they lay a text out. None fails.
#include <cmath>

#include "reader/core/handlers.h"

namespace {

// An enumeration takes two bytes whatever precisions the file declares, unlike reals and indexes,
// whose sizes are looked up for each element.
constexpr int32_t ENUM_BYTES = 2;
constexpr int32_t NAME_CAPACITY = 64;  // the part of a font name its family is told by

int32_t realBytes(const CgmReader* reader)
{
    return cgmNumberBytes(reader->declared.precisions.real);
}

// The element's one real, in the declared REAL PRECISION; false where it holds no finite one.
bool readOneReal(CgmReader* reader, double* value)
{
    if (!hasLength(reader, realBytes(reader)))
        return false;
    CgmCursor cursor = parameters(reader);
    *value = cgmReadReal(&cursor);
    // A NaN or an infinity is refused, so no caller has to test for one. The value is written
    // either way and counts only when the result is true.
    return std::isfinite(*value);
}

}  // namespace

// Each element replaces the whole list: the count restarts at 0 and every name read overwrites an
// entry, along with anything FONT PROPERTIES had set on it. The first name becomes index 1, stored
// at listed[0]. Names past MAX_LISTED_FONTS are not read, and an empty element leaves an empty
// list.
int32_t readFontList(CgmReader* reader)
{
    CgmTextState& text = reader->text;
    text.listedCount = 0;
    CgmCursor cursor = parameters(reader);
    while (cgmCursorRemaining(cursor) > 0 && text.listedCount < MAX_LISTED_FONTS) {
        char name[NAME_CAPACITY];
        const int32_t length = cgmReadString(&cursor, name, NAME_CAPACITY);
        text.listed[text.listedCount++] = cgmFontForName(reinterpret_cast<const uint8_t*>(name), length);
    }
    return FLT_SUCCESS;
}

int32_t readTextFontIndex(CgmReader* reader)
{
    if (!hasLength(reader, cgmNumberBytes(reader->declared.precisions.index)))
        return failWith(reader, CgmFault::NotOneIndex);
    CgmCursor cursor = parameters(reader);
    // The range is not checked here. An index of 0 or one past the list is kept, and the text
    // primitives then use the unlisted font, so the index may be set before its list.
    reader->text.fontIndex = cgmReadIndex(&cursor);
    return FLT_SUCCESS;
}

int32_t readCharacterExpansion(CgmReader* reader)
{
    double factor = 0;
    // Zero and negative factors are refused along with non-finite ones, and the earlier expansion
    // stays in force.
    if (!readOneReal(reader, &factor) || !(factor > 0))
        return failWith(reader, CgmFault::NotOnePositiveReal);
    reader->text.expansion = static_cast<float>(factor);
    return FLT_SUCCESS;
}

int32_t readCharacterSpacing(CgmReader* reader)
{
    double spacing = 0;
    if (!readOneReal(reader, &spacing))
        return failWith(reader, CgmFault::NotOneReal);
    reader->text.spacing = static_cast<float>(spacing);
    return FLT_SUCCESS;
}

// The vectors' lengths and directions are checked where the text is laid out:
// one that gives no direction leaves the text upright.
int32_t readCharacterOrientation(CgmReader* reader)
{
    if (!hasLength(reader, 2 * cgmPointBytes(reader->declared.precisions)))
        return failWith(reader, CgmFault::NotFourVdc);
    CgmCursor cursor = parameters(reader);
    CgmTextState& text = reader->text;
    // The two declarators are evaluated left to right, so the up vector is read before the base
    // vector. As arguments of one call, the reads would have no fixed order.
    const CgmPoint up = cgmReadPoint(&cursor), base = cgmReadPoint(&cursor);
    text.upX = static_cast<float>(up.x), text.upY = static_cast<float>(up.y);
    text.baseX = static_cast<float>(base.x), text.baseY = static_cast<float>(base.y);
    return FLT_SUCCESS;
}

// Reads an element that is a single choice, as an index or an enumeration according to `index`,
// and accepts it from `lowest` to `highest` inclusive. `value` is written only on success, so a
// refused element leaves the previous choice in place.
int32_t readOneChoice(CgmReader* reader, bool index, int32_t lowest, int32_t highest, CgmFault unknown,
                      int32_t* value)
{
    if (!hasLength(reader, index ? cgmNumberBytes(reader->declared.precisions.index) : ENUM_BYTES))
        return failWith(reader, index ? CgmFault::NotOneIndex : CgmFault::NotOneEnumeration);
    CgmCursor cursor = parameters(reader);
    const int32_t choice = index ? cgmReadIndex(&cursor) : cgmReadEnum(&cursor);
    if (choice < lowest || choice > highest)
        return failWith(reader, unknown);
    *value = choice;
    return FLT_SUCCESS;
}

int32_t readTextPath(CgmReader* reader)
{
    return readOneChoice(reader, false, TEXT_PATH_RIGHT, TEXT_PATH_DOWN, CgmFault::UnknownTextPath,
                         &reader->text.path);
}

int32_t readTextAlignment(CgmReader* reader)
{
    // Two enumerations, then two reals: with four-byte reals that is 2 * 2 + 2 * 4 = 12 bytes.
    if (!hasLength(reader, 2 * ENUM_BYTES + 2 * realBytes(reader)))
        return failWith(reader, CgmFault::NotAlignmentLayout);
    CgmCursor cursor = parameters(reader);
    const int32_t horizontal = cgmReadEnum(&cursor), vertical = cgmReadEnum(&cursor);
    const double continuousHorizontal = cgmReadReal(&cursor), continuousVertical = cgmReadReal(&cursor);
    // Both choices are checked before anything is stored, so a bad vertical one cannot leave a new
    // horizontal one behind.
    if (horizontal < ALIGN_NORMAL || horizontal > ALIGN_CONTINUOUS_HORIZONTAL || vertical < ALIGN_NORMAL ||
        vertical > ALIGN_CONTINUOUS_VERTICAL)
        return failWith(reader, CgmFault::UnknownAlignment);
    CgmTextState& text = reader->text;
    text.horizontal = horizontal;
    text.vertical = vertical;
    // A non-finite continuous value becomes 0 instead of failing the element, so the layout does
    // not receive a NaN from here.
    text.continuousHorizontal =
        std::isfinite(continuousHorizontal) ? static_cast<float>(continuousHorizontal) : 0;
    text.continuousVertical = std::isfinite(continuousVertical) ? static_cast<float>(continuousVertical) : 0;
    return FLT_SUCCESS;
}

int32_t readRestrictedTextType(CgmReader* reader)
{
    // This choice is read as an index, in the declared index precision, where the text path is an
    // enumeration.
    return readOneChoice(reader, true, RESTRICTED_BASIC, RESTRICTED_JUSTIFIED,
                         CgmFault::UnknownRestrictedTextType, &reader->text.restrictedType);
}
