// Text primitives. TEXT and RESTRICTED TEXT begin a text, APPEND TEXT continues
// one whose last part was not final; a final part lays the whole text out
// (reader/text_layout.h) and adds it to the vector:
// - along a horizontal path with no spacing and no expansion, each stretch in
//   one font and colour is one text object, joined to the stretches before it
//   as far as the host's 254 characters allow;
// - otherwise every character is a text object of its own at its place;
// - every object carries a font made for its face and the angle of the
//   baseline (the escapement of its LOGFONTA, tenths of a degree).
// Their parameters arrive in file order, so 16-bit values are taken high byte first.
#include "cgm/elements.h"
#include "host/platform.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/handlers.h"
#include "reader/output.h"

namespace {

constexpr uint8_t LONG_STRING = 255;  // count byte announcing a 16-bit length word
constexpr int32_t LONG_STRING_WORD = 2;
constexpr int32_t NOT_FINAL = 0;
constexpr int32_t BOLD_WEIGHT = 700;
constexpr float DEFAULT_HEIGHT_SHARE = 0.01f;  // ISO 8632-1: 1/100 of the extent's longer side
constexpr float DEFAULT_EXTENT = 32767.0f;
constexpr int32_t WIDTH_UNITS = 1000;
constexpr float MIN_STRETCH = 0.01f, MAX_STRETCH = 100.0f;

// The parts of a TEXT, RESTRICTED TEXT or APPEND TEXT element before its string.
struct TextHead {
    double boxWidth = 0, boxHeight = 0;  // RESTRICTED TEXT's delta width and height
    CgmPoint position = {0, 0};          // not in APPEND TEXT
    bool final = true;
};

TextHead readHead(CgmCursor* cursor, CgmElementCode element)
{
    TextHead head;
    if (element == CGM_RESTRICTED_TEXT) {
        head.boxWidth = cgmReadVdc(cursor);
        head.boxHeight = cgmReadVdc(cursor);
    }
    if (element != CGM_APPEND_TEXT)
        head.position = cgmReadPoint(cursor);
    head.final = cgmReadEnum(cursor) != NOT_FINAL;
    return head;
}

// Appends the characters of the string part at the cursor to the text under
// assembly, cut to what the text holds.
void appendCharacters(CgmCursor* cursor, CgmTextState* text)
{
    const uint8_t* characters = nullptr;
    const int32_t length = readTextCharacters(cursor, &characters);
    for (int32_t i = 0; i < length && text->count < MAX_LAID_CHARACTERS; ++i)
        text->characters[text->count++] = characters[i];
}

// The font the current TEXT FONT INDEX names in the FONT LIST.
FontChoice currentFont(const CgmTextState& text)
{
    if (text.fontIndex >= 1 && text.fontIndex <= text.listedCount)
        return text.listed[text.fontIndex - 1];
    return FontChoice{FontFamily::SANS, false, false};
}

// Starts a new stretch when the font or colour differ from the last one's.
void beginPiece(CgmReader* reader)
{
    CgmTextState& text = reader->text;
    const FontChoice font = currentFont(text);
    if (text.pieceCount > 0) {
        const TextPiece& last = text.pieces[text.pieceCount - 1];
        if (last.colour == reader->textColour && last.font.family == font.family &&
            last.font.bold == font.bold && last.font.italic == font.italic)
            return;
        if (text.pieceCount == MAX_TEXT_PIECES)
            return;  // the rest keeps the last stretch's font and colour
        if (last.first == text.count) {
            --text.pieceCount;  // the last stretch got no characters: replace it
        }
    }
    text.pieces[text.pieceCount++] = TextPiece{text.count, font, reader->textColour};
}

float defaultHeight(const VectorHandle& vector)
{
    float width = vector.extentMax.x - vector.extentMin.x, height = vector.extentMax.y - vector.extentMin.y;
    if (width == 0 && height == 0 && vector.extentMin.x == 0 && vector.extentMin.y == 0)
        width = height = DEFAULT_EXTENT;
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    return DEFAULT_HEIGHT_SHARE * (width > height ? width : height);
}

// The geometry of the attributes of the moment, for a text `height` high in `font`.
TextGeometry currentGeometry(const CgmTextState& text, float height, FontChoice font)
{
    TextGeometry g;
    g.height = height;
    g.expansion = text.expansion;
    g.spacing = text.spacing;
    g.upX = text.upX, g.upY = text.upY, g.baseX = text.baseX, g.baseY = text.baseY;
    g.path = text.path;
    g.horizontal = text.horizontal, g.vertical = text.vertical;
    g.continuousHorizontal = text.continuousHorizontal, g.continuousVertical = text.continuousVertical;
    g.face = cgmFaceMetrics(font.family);
    return g;
}

bool isVertical(int32_t path)
{
    return path == TEXT_PATH_UP || path == TEXT_PATH_DOWN;
}

// Begins a text from a TEXT or RESTRICTED TEXT element.
void beginText(CgmReader* reader, CgmElementCode element, const TextHead& head)
{
    CgmTextState& text = reader->text;
    text.open = true;
    text.restricted = element == CGM_RESTRICTED_TEXT;
    text.x = static_cast<float>(head.position.x);
    text.y = static_cast<float>(head.position.y);
    text.count = 0;
    text.pieceCount = 0;
    // TEXT is the last CHARACTER HEIGHT high, as the file set it (nothing set: 0,
    // which the vector draws at its default height). A RESTRICTED TEXT along a
    // horizontal path is its box's height high and fills its box's width; along
    // a vertical path it shrinks until its column fits the box.
    text.height = reader->charHeight;
    text.boxWidth = text.boxHeight = 0;
    if (text.restricted) {
        text.boxWidth = static_cast<float>(head.boxWidth);
        text.boxHeight = static_cast<float>(head.boxHeight);
        if (!isVertical(text.path) || text.height == 0)
            text.height = text.boxHeight;
    }
    float layoutHeight = text.height != 0 ? text.height : defaultHeight(reader->vector);
    text.geometry = currentGeometry(text, layoutHeight < 0 ? -layoutHeight : layoutHeight, currentFont(text));
}

// A stretch in thousandths, within what a font can be made.
int32_t widthOf(float stretch)
{
    if (!(stretch > MIN_STRETCH))
        return static_cast<int32_t>(MIN_STRETCH * WIDTH_UNITS);
    if (!(stretch < MAX_STRETCH))
        return static_cast<int32_t>(MAX_STRETCH * WIDTH_UNITS);
    return static_cast<int32_t>(stretch * WIDTH_UNITS + 0.5f);
}

// The font for `font` along `escapement`, `width` thousandths as wide as its
// face: one the vector already holds, or a new one. A font of other than its
// face's width says so in its LOGFONTA as a width of `width` against a height
// of -1000 (the vector's drawing takes the ratio).
int32_t fontFor(CgmReader* reader, FontChoice font, int32_t escapement, int32_t width)
{
    CgmTextState& text = reader->text;
    for (int32_t i = 0; i < text.addedCount; ++i) {
        const AddedFont& added = text.added[i];
        if (added.escapement == escapement && added.width == width && added.font.family == font.family &&
            added.font.bold == font.bold && added.font.italic == font.italic)
            return reader->fontIndex = added.index;
    }
    FontDescriptor& descriptor = reader->font;
    lstrcpyA(descriptor.font.faceName, cgmFaceName(font.family));
    descriptor.font.weight = font.bold ? BOLD_WEIGHT : 0;
    descriptor.font.italic = font.italic ? 1 : 0;
    descriptor.font.escapement = descriptor.font.orientation = escapement;
    const bool natural = width == WIDTH_UNITS;
    descriptor.font.height = natural ? 0 : -WIDTH_UNITS;
    descriptor.font.width = natural ? 0 : width;
    reader->fontDirty = 1;
    if (ensureFont(reader) != FLT_SUCCESS)
        return -1;
    int32_t slot = text.addedCount;
    if (slot == MAX_ADDED_FONTS) {
        slot = text.nextReplaced;
        text.nextReplaced = (text.nextReplaced + 1) % MAX_ADDED_FONTS;
    } else {
        ++text.addedCount;
    }
    text.added[slot] = AddedFont{font, escapement, width, reader->fontIndex};
    return reader->fontIndex;
}

// One text object of `count` characters (reversed for path left) at (x, y).
int32_t addText(CgmReader* reader, const TextPiece& piece, const uint8_t* characters, int32_t count,
                bool reversed, float x, float y, float height, const TextPlacement& placement)
{
    if (!pointInClip(reader, {x, y}))
        return FLT_SUCCESS;  // a text is drawn whole where its position is inside the clip rectangle
    FontChoice font = piece.font;
    font.italic = font.italic || placement.slanted;
    if (fontFor(reader, font, placement.escapement, widthOf(placement.stretch)) < 0)
        return FLT_ERR_NOMEM;
    char buffer[MAX_LAID_CHARACTERS + 1];
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = static_cast<char>(characters[reversed ? count - 1 - i : i]);
    buffer[count] = '\0';

    TextObject object = {};
    object.header = {sizeof(TextObject), OBJECT_TEXT, 0, 0};
    object.position.x = x;
    object.position.y = y;
    object.colour = piece.colour;
    object.font = reader->fontIndex;
    object.width = static_cast<float>(lstrlenA(buffer)) * height;
    object.height = height;
    storeAddress(object.text, buffer);
    return vkAddText(&reader->vector, &object);
}

int32_t pieceEnd(const CgmTextState& text, int32_t piece)
{
    return piece + 1 < text.pieceCount ? text.pieces[piece + 1].first : text.count;
}

// Lays out the assembled text and adds its objects; the text is closed.
int32_t finishText(CgmReader* reader)
{
    CgmTextState& text = reader->text;
    if (!text.open)
        return FLT_SUCCESS;
    text.open = false;
    float advances[MAX_LAID_CHARACTERS];
    for (int32_t p = 0; p < text.pieceCount; ++p) {
        const FontChoice font = text.pieces[p].font;
        for (int32_t i = text.pieces[p].first; i < pieceEnd(text, p); ++i)
            advances[i] = cgmCharacterAdvance(font.family, font.bold, text.characters[i]);
    }
    TextPlacement placement;
    cgmLayOutText(text.geometry, advances, text.count, text.x, text.y, text.boxWidth, text.boxHeight,
                  &placement);
    // A text the file gave no height keeps none (the vector draws it at its
    // default); a scaled one gets its new height, with the sign the file gave.
    const float height = text.height == 0                           ? 0
                         : placement.height == text.geometry.height ? text.height
                         : text.height < 0                          ? -placement.height
                                                                    : placement.height;
    const bool left = text.geometry.path == TEXT_PATH_LEFT;

    for (int32_t p = 0; p < text.pieceCount; ++p) {
        const TextPiece& piece = text.pieces[p];
        const int32_t end = pieceEnd(text, p);
        int32_t result = FLT_SUCCESS;
        if (placement.runs || text.count == 0) {
            const int32_t at = left && end > piece.first ? end - 1 : piece.first;
            result = addText(reader, piece, text.characters + piece.first, end - piece.first, left,
                             at < text.count ? placement.x[at] : text.x,
                             at < text.count ? placement.y[at] : text.y, height, placement);
        } else {
            for (int32_t i = piece.first; i < end && result == FLT_SUCCESS; ++i) {
                if (text.characters[i] != ' ')
                    result = addText(reader, piece, text.characters + i, 1, false, placement.x[i],
                                     placement.y[i], height, placement);
            }
        }
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

}  // namespace

int32_t readTextCharacters(CgmCursor* cursor, const uint8_t** characters)
{
    const uint8_t* count = cgmCursorTake(cursor, 1);
    if (count != nullptr && *count == LONG_STRING)
        cgmCursorSkip(cursor, LONG_STRING_WORD);
    const int32_t remaining = cgmCursorRemaining(*cursor);
    *characters = cgmCursorTake(cursor, remaining);
    int32_t length = 0;
    while (length < remaining && (*characters)[length] != 0)
        ++length;
    return length;
}

void cgmTextReset(CgmTextState* text)
{
    *text = CgmTextState{};
    text->fontIndex = 1;
    text->expansion = 1;
    text->upY = 1;
    text->baseX = 1;
    text->path = TEXT_PATH_RIGHT;
    text->horizontal = ALIGN_NORMAL;
    text->vertical = ALIGN_NORMAL;
}

int32_t ensureFont(CgmReader* reader)
{
    if (reader->fontDirty) {
        reader->fontIndex = vkAddFont(&reader->vector, &reader->font);
        if (reader->fontIndex >= 0)
            reader->fontDirty = 0;
    }
    return reader->fontIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

int32_t readText(CgmReader* reader, CgmElementCode element)
{
    CgmCursor cursor = parameters(reader);
    const TextHead head = readHead(&cursor, element);
    if (!cgmCursorFits(cursor, 1))
        return ignoreElement(reader, "no string: nothing is drawn");
    if (element == CGM_APPEND_TEXT) {
        if (!reader->text.open)
            return ignoreElement(reader, "no text before it waits to be continued");
    } else {
        const int32_t result = finishText(reader);  // one left open by a file that never closed it
        if (result != FLT_SUCCESS)
            return result;
        beginText(reader, element, head);
    }
    beginPiece(reader);
    appendCharacters(&cursor, &reader->text);
    return head.final ? finishText(reader) : FLT_SUCCESS;
}

int32_t readTextEnd(CgmReader* reader)
{
    return finishText(reader);
}
