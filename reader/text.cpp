// Text primitives: TEXT and RESTRICTED TEXT each become one text object in the
// reader's font and text colour; APPEND TEXT is accepted and dropped. Their
// parameters arrive in file order, so 16-bit values are taken high byte first.
#include "cgm/params.h"
#include "host/platform.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/handlers.h"

namespace {

constexpr int32_t TEXT_ID = 4;
constexpr int32_t RESTRICTED_TEXT_ID = 5;
constexpr int32_t MAX_CHARACTERS = 254;  // the most a short-form string holds
constexpr uint8_t LONG_STRING = 255;     // count byte announcing a 16-bit length word
constexpr int32_t LONG_STRING_WORD = 2;

// Where the parts of a text element lie in its parameters.
struct TextLayout {
    int32_t positionX;
    int32_t positionY;
    int32_t stringPart;  // the count byte
};

constexpr TextLayout TEXT_LAYOUT = {0, 2, 6};
constexpr TextLayout RESTRICTED_TEXT_LAYOUT = {4, 6, 10};
constexpr int32_t RESTRICTED_DELTA_HEIGHT = 2;

// Copies the characters of the string part at `offset` into `text` and ends
// them with a zero byte. The count byte is not trusted: the characters run to
// the end of the parameters, cut to what `text` holds. A long-form string's
// length word is skipped rather than taken for characters.
void copyCharacters(const CgmStream& stream, int32_t offset, char (&text)[MAX_CHARACTERS + 1])
{
    int32_t first = offset + 1;
    if (cgmParamByte(stream, offset) == LONG_STRING)
        first += LONG_STRING_WORD;
    int32_t count = 0;
    for (; count < MAX_CHARACTERS && cgmHasParams(stream, first + count, 1); ++count)
        text[count] = static_cast<char>(stream.params[first + count]);
    text[count] = '\0';
}

int32_t characterCount(const char* text)
{
    return lstrlenA(text);
}

// TEXT uses the last CHARACTER HEIGHT, RESTRICTED TEXT its own delta height.
int16_t textHeight(const CgmReader* reader, int32_t elementId)
{
    if (elementId == RESTRICTED_TEXT_ID)
        return cgmParamWordBigEndian(reader->stream, RESTRICTED_DELTA_HEIGHT);
    return static_cast<int16_t>(static_cast<int32_t>(reader->charHeight));
}

}  // namespace

int32_t ensureFont(CgmReader* reader)
{
    if (reader->fontDirty) {
        reader->fontIndex = vkAddFont(&reader->vector, &reader->font);
        if (reader->fontIndex >= 0)
            reader->fontDirty = 0;
    }
    return reader->fontIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

int32_t readText(CgmReader* reader, int32_t elementId)
{
    if (elementId != TEXT_ID && elementId != RESTRICTED_TEXT_ID)
        return FLT_SUCCESS;  // APPEND TEXT
    const TextLayout& layout = elementId == TEXT_ID ? TEXT_LAYOUT : RESTRICTED_TEXT_LAYOUT;
    const CgmStream& stream = reader->stream;
    if (!cgmHasParams(stream, layout.stringPart, 1))
        return FLT_SUCCESS;  // no string part: nothing to show

    char text[MAX_CHARACTERS + 1];
    copyCharacters(stream, layout.stringPart, text);
    const int16_t height = textHeight(reader, elementId);
    const int32_t result = ensureFont(reader);
    if (result != FLT_SUCCESS)
        return result;

    TextObject object = {};
    object.header = {sizeof(TextObject), OBJECT_TEXT, 0, 0};
    object.position.x = cgmParamWordBigEndian(stream, layout.positionX);
    object.position.y = cgmParamWordBigEndian(stream, layout.positionY);
    object.colour = reader->textColour;
    object.font = reader->fontIndex;
    object.width = static_cast<float>(characterCount(text) * height);
    object.height = height;
    storeAddress(object.text, text);
    return vkAddText(&reader->vector, &object);
}
