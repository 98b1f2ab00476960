// Texts whose characters are not of code page 1252. A host's text item holds
// the bytes of its font's charset (Shift-JIS, GB2312, Big5, Hangul, Greek,
// Cyrillic ...); a metafile's strings are read as ISO 8859-1 with the
// Windows characters of 0x80 to 0x9F unless the file says otherwise. A save
// holding such a text declares, after its FONT LIST, a CHARACTER SET LIST of
// ASCII (G0) and the upper half of ISO 8859-1 (which reads every other text
// as before) and CHARACTER CODING ANNOUNCER extended 8-bit, and writes the
// text as UTF-8 after ESC % G, the ISO 2022 announcement of UTF-8 for the
// rest of its string, in each TEXT and APPEND TEXT. A save without such a text
// writes none of this.
#include <cstring>

#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/text/code_pages.h"
#include "reader/text/text_encoding.h"
#include "writer/emit.h"
#include "writer/writer.h"

namespace {

constexpr int16_t TYPE_94 = 0, TYPE_96 = 1, EXTENDED_8_BIT = 3;
constexpr char TO_UTF8[] = "\x1B%G";
constexpr int32_t TO_UTF8_LENGTH = sizeof TO_UTF8 - 1;
constexpr int32_t SHORT_STRING = CGM_SHORT_STRING_MAX;

bool holdsUpperBytes(const char* text)
{
    for (const char* at = text; *at != '\0'; ++at) {
        if (static_cast<uint8_t>(*at) >= 0x80)
            return true;
    }
    return false;
}

// The code page of a text item's bytes where it is not 1252.
bool otherPageOf(const CgmWriter* writer, const TextItem& item, CodePage* page)
{
    const LogFont* font = fontOf(writer, item.font);
    return font != nullptr && cgmCodePageOfCharset(font->charSet, page) && *page != CodePage::Cp1252;
}

}  // namespace

bool textNeedsCoding(const CgmWriter* writer, const TextItem& item, const char* text, CodePage* page)
{
    return otherPageOf(writer, item, page) && holdsUpperBytes(text);
}

void findCharacterCoding(CgmWriter* writer)
{
    writer->characterCoding = false;
    if (!writer->otherPageFont)
        return;
    for (int32_t index = 0; index < writer->vector->objects.count && !writer->characterCoding; ++index) {
        const auto* item = static_cast<const ObjectHeader*>(vkGetItem(&writer->vector->objects, index));
        if (item == nullptr || item->type != OBJECT_TEXT)
            continue;
        const TextItem& text = *reinterpret_cast<const TextItem*>(item);
        const char* characters = loadAddress(text.text);
        CodePage page = CodePage::Cp1252;
        writer->characterCoding = characters != nullptr && textNeedsCoding(writer, text, characters, &page);
    }
}

int32_t writeCharacterCoding(CgmWriter* writer)
{
    if (!writer->characterCoding)
        return FLT_SUCCESS;
    CgmWriteCursor cursor = parameterCursor(writer);
    cgmWriteSigned(&cursor, CGM_INT16, TYPE_94);
    cgmWriteString(&cursor, "B", 1);
    cgmWriteSigned(&cursor, CGM_INT16, TYPE_96);
    cgmWriteString(&cursor, "A", 1);
    const int32_t result = writeElement(writer, CGM_CHARACTER_SET_LIST, cursor);
    return result == FLT_SUCCESS ? writeWordsElement(writer, CGM_CHARACTER_CODING_ANNOUNCER, {EXTENDED_8_BIT})
                                 : result;
}

int32_t writeCodedCharacters(CgmWriter* writer, VdcPoint position, CodePage page, const char* text,
                             size_t length)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t at = 0;
    bool first = true;
    int32_t result = FLT_SUCCESS;
    while (result == FLT_SUCCESS && (first || at < length)) {
        // One string: the announcement, then whole characters while they fit.
        char part[SHORT_STRING];
        std::memcpy(part, TO_UTF8, TO_UTF8_LENGTH);
        int32_t filled = TO_UTF8_LENGTH;
        while (at < length) {
            uint32_t codePoint = 0;
            const int32_t taken =
                cgmDecodeInCodePage(page, bytes + at, static_cast<int32_t>(length - at), &codePoint);
            char encoded[4];
            const int32_t size = cgmEncodeUtf8(codePoint, encoded, sizeof encoded);
            if (filled + size > SHORT_STRING)
                break;
            std::memcpy(part + filled, encoded, static_cast<size_t>(size));
            filled += size;
            at += static_cast<size_t>(taken);
        }
        const int16_t final = at >= length ? 1 : 0;
        result =
            first ? writeStringElement(writer, CGM_TEXT, {position.x, position.y, final}, part,
                                       static_cast<size_t>(filled))
                  : writeStringElement(writer, CGM_APPEND_TEXT, {final}, part, static_cast<size_t>(filled));
        first = false;
    }
    return result;
}
