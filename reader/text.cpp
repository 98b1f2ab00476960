// Text primitives: TEXT and RESTRICTED TEXT each become one text object in the
// reader's font and text colour; APPEND TEXT is accepted and dropped.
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

constexpr int32_t FLAG_BYTES = 2;  // the final/not-final flag

// Copies the characters of the string part at the cursor into `text` and ends
// them with a zero byte. The count byte is not trusted: the characters run to
// the end of the parameters, cut to what `text` holds. A long-form string's
// length word is skipped rather than taken for characters.
void copyCharacters(CgmCursor* cursor, char (&text)[MAX_CHARACTERS + 1])
{
    const uint8_t* count = cgmCursorTake(cursor, 1);
    if (count != nullptr && *count == LONG_STRING)
        cgmCursorSkip(cursor, LONG_STRING_WORD);
    int32_t copied = cgmCursorRemaining(*cursor);
    if (copied > MAX_CHARACTERS)
        copied = MAX_CHARACTERS;
    const uint8_t* characters = cgmCursorTake(cursor, copied);
    for (int32_t i = 0; i < copied; ++i)
        text[i] = static_cast<char>(characters[i]);
    text[copied] = '\0';
}

int32_t characterCount(const char* text)
{
    return lstrlenA(text);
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
        return ignoreElement(reader, "continued text is dropped");  // APPEND TEXT
    CgmCursor cursor = parameters(reader);
    // TEXT uses the last CHARACTER HEIGHT, RESTRICTED TEXT its own delta height
    // (after its delta width, which is not used).
    float height = reader->charHeight;
    if (elementId == RESTRICTED_TEXT_ID) {
        cgmReadVdc(&cursor);
        height = static_cast<float>(cgmReadVdc(&cursor));
    }
    const CgmPoint position = cgmReadPoint(&cursor);
    cgmCursorSkip(&cursor, FLAG_BYTES);
    if (!cgmCursorFits(cursor, 1))
        return ignoreElement(reader, "no string: nothing is drawn");

    char text[MAX_CHARACTERS + 1];
    copyCharacters(&cursor, text);
    const int32_t result = ensureFont(reader);
    if (result != FLT_SUCCESS)
        return result;

    TextObject object = {};
    object.header = {sizeof(TextObject), OBJECT_TEXT, 0, 0};
    object.position.x = static_cast<float>(position.x);
    object.position.y = static_cast<float>(position.y);
    object.colour = reader->textColour;
    object.font = reader->fontIndex;
    object.width = static_cast<float>(characterCount(text)) * height;
    object.height = height;
    storeAddress(object.text, text);
    return vkAddText(&reader->vector, &object);
}
