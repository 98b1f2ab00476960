// Text primitives. TEXT and RESTRICTED TEXT begin a text, APPEND TEXT continues
// one whose last part was not final; each part's string is decoded into code
// points as the character sets say (reader/text/text_encoding.h). A final part
// lays the whole text out (reader/text/text_layout.h) and hands it to the
// output as text runs (the vector makes each run one text item for each code
// page its characters are written in):
// - along a horizontal path with no spacing and no expansion, each stretch in
//   one font and colour is one text object, joined to the stretches before it
//   as far as the host's 254 characters allow;
// - otherwise every character is a text object of its own at its place;
// - every object carries a font made for its face and the angle of the
//   baseline (the escapement of its LOGFONTA, tenths of a degree);
// - while a compound text path is followed, every character is an object of
//   its own at its place along the path (reader/text/text_on_path.h).
// Their parameters arrive in file order, so 16-bit values are taken high byte first.
#include "host/results.h"
#include "reader/core/application_settings.h"
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"
#include "reader/text/text_on_path.h"

namespace {

constexpr uint8_t LONG_STRING = 255;  // count byte announcing a 16-bit length word
constexpr int32_t LONG_STRING_WORD = 2;
constexpr int32_t NOT_FINAL = 0;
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
    if (!(element == CGM_APPEND_TEXT))
        head.position = cgmReadPoint(cursor);
    head.final = cgmReadEnum(cursor) != NOT_FINAL;
    return head;
}

// Appends the characters of the string part at the cursor, decoded as the
// text state's encoding says, to the text under assembly, cut to what the text holds.
void appendCharacters(CgmCursor* cursor, CgmTextState* text)
{
    const uint8_t* bytes = nullptr;
    const int32_t length = readTextBytes(cursor, &bytes);
    text->count += cgmDecodeText(text->encoding, bytes, length, text->characters + text->count,
                                 MAX_LAID_CHARACTERS - text->count);
}

// The font the current TEXT FONT INDEX names in the FONT LIST.
FontChoice currentFont(const CgmTextState& text)
{
    if (text.fontIndex >= 1 && text.fontIndex <= text.listedCount)
        return text.listed[text.fontIndex - 1];
    return cgmUnlistedFont();
}

// Starts a new stretch when the font or colour differ from the last one's.
void beginPiece(CgmReader* reader)
{
    CgmTextState& text = reader->text;
    const FontChoice font = currentFont(text);
    if (text.pieceCount > 0) {
        const TextPiece& last = text.pieces[text.pieceCount - 1];
        if (last.colour == reader->colours.textColour && last.font.family == font.family &&
            last.font.bold == font.bold && last.font.italic == font.italic)
            return;
        if (text.pieceCount == MAX_TEXT_PIECES)
            return;  // the rest keeps the last stretch's font and colour
        if (last.first == text.count) {
            --text.pieceCount;  // the last stretch got no characters: replace it
        }
    }
    text.pieces[text.pieceCount++] = TextPiece{text.count, font, reader->colours.textColour};
}

float defaultHeight(const CgmPictureLook& picture)
{
    float width = picture.extentMax.x - picture.extentMin.x,
          height = picture.extentMax.y - picture.extentMin.y;
    if (width == 0 && height == 0 && picture.extentMin.x == 0 && picture.extentMin.y == 0)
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
    g.restrictedType = text.restrictedType;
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
    text.height = reader->text.charHeight;
    text.boxWidth = text.boxHeight = 0;
    if (text.restricted) {
        text.boxWidth = static_cast<float>(head.boxWidth);
        text.boxHeight = static_cast<float>(head.boxHeight);
        if (!isVertical(text.path) || text.height == 0)
            text.height = text.boxHeight;
    }
    float layoutHeight = text.height != 0 ? text.height : defaultHeight(reader->picture);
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

// One text run of the `count` characters from `first` (reversed for path
// left) at (x, y), each character at its laid-out place, its baseline at
// `escapement`.
int32_t addText(CgmReader* reader, const TextPiece& piece, int32_t first, int32_t count, bool reversed,
                float x, float y, float height, const TextPlacement& placement, int32_t escapement)
{
    FontChoice font = piece.font;
    font.italic = font.italic || placement.slanted;
    // In the order drawn: a run along path left is reversed; any other is
    // the text's own characters.
    const uint32_t* characters = reader->text.characters + first;
    uint32_t reversedCharacters[MAX_LAID_CHARACTERS];
    GeoPoint places[MAX_LAID_CHARACTERS];
    if (count == 1) {
        places[0] = GeoPoint{x, y};
    } else if (!reversed) {
        for (int32_t i = 0; i < count; ++i)
            places[i] = GeoPoint{placement.x[first + i], placement.y[first + i]};
    } else {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t at = first + count - 1 - i;
            reversedCharacters[i] = reader->text.characters[at];
            places[i] = GeoPoint{placement.x[at], placement.y[at]};
        }
        characters = reversedCharacters;
    }
    const CgmTextRun run = {characters,
                            places,
                            count,
                            {x, y},
                            height,
                            piece.colour,
                            font,
                            escapement,
                            widthOf(placement.stretch),
                            reversed && count > 1};
    return drawText(reader, run);
}

int32_t pieceEnd(const CgmTextState& text, int32_t piece)
{
    return piece + 1 < text.pieceCount ? text.pieces[piece + 1].first : text.count;
}

// Adds the assembled text along the compound text path, one object for
// every character but a space; false where the path has no length.
bool addTextOnPath(CgmReader* reader, const PointBuffer& path, const float* advances, int32_t* result)
{
    const CgmTextState& text = reader->text;
    TextPlacement placement;
    int32_t escapements[MAX_LAID_CHARACTERS];
    if (!cgmLayOutTextOnPath(text.geometry, advances, text.count, path, textPathTurnsCharacters(reader),
                             &placement, escapements))
        return false;
    *result = FLT_SUCCESS;
    for (int32_t p = 0; p < text.pieceCount && *result == FLT_SUCCESS; ++p) {
        for (int32_t i = text.pieces[p].first; i < pieceEnd(text, p) && *result == FLT_SUCCESS; ++i) {
            if (text.characters[i] != ' ')
                *result = addText(reader, text.pieces[p], i, 1, false, placement.x[i], placement.y[i],
                                  text.height, placement, escapements[i]);
        }
    }
    return true;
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
        const int32_t first = text.pieces[p].first;
        cgmCharacterAdvances(font.family, font.bold, text.characters + first, pieceEnd(text, p) - first,
                             advances + first);
    }
    const PointBuffer* path = followedTextPath(reader);
    int32_t onPath = FLT_SUCCESS;
    if (path != nullptr && addTextOnPath(reader, *path, advances, &onPath))
        return onPath;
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
            result =
                addText(reader, piece, piece.first, end - piece.first, left,
                        at < text.count ? placement.x[at] : text.x,
                        at < text.count ? placement.y[at] : text.y, height, placement, placement.escapement);
        } else {
            for (int32_t i = piece.first; i < end && result == FLT_SUCCESS; ++i) {
                if (text.characters[i] != ' ')
                    result = addText(reader, piece, i, 1, false, placement.x[i], placement.y[i], height,
                                     placement, placement.escapement);
            }
        }
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

}  // namespace

int32_t readTextBytes(CgmCursor* cursor, const uint8_t** bytes)
{
    const uint8_t* count = cgmCursorTake(cursor, 1);
    if (count != nullptr && *count == LONG_STRING)
        cgmCursorSkip(cursor, LONG_STRING_WORD);
    const int32_t remaining = cgmCursorRemaining(*cursor);
    *bytes = cgmCursorTake(cursor, remaining);
    return remaining;
}

int32_t readTextCharacters(CgmCursor* cursor, const uint8_t** characters)
{
    const int32_t remaining = readTextBytes(cursor, characters);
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
    text->restrictedType = RESTRICTED_BASIC;
    const CgmApplicationSettings* settings = cgmApplicationSettings();
    if (settings != nullptr && settings->restrictedTextType != 0)
        text->restrictedType = settings->restrictedTextType;
    cgmTextEncodingReset(&text->encoding);
}

int32_t readText(CgmReader* reader, CgmElementCode element)
{
    CgmCursor cursor = parameters(reader);
    const TextHead head = readHead(&cursor, element);
    if (!cgmCursorFits(cursor, 1))
        return failWith(reader, CgmFault::NoString);
    if (element == CGM_APPEND_TEXT) {
        if (!reader->text.open)
            return failWith(reader, CgmFault::NothingToAppendTo);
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
