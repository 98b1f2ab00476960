// The faces of a save: each font of the vector named by its face, " Bold" for
// a bold weight and " Italic" for an italic one, the words by which readers
// choose a family, a weight and a slant. A vector whose fonts are all the
// default face writes no FONT LIST and no TEXT FONT INDEX.
#include <cstring>

#include "host/vector_kernel.h"
#include "writer/emit.h"
#include "writer/writer.h"

namespace {

constexpr char DEFAULT_FACE[] = "Arial";  // what a text without a FONT LIST is drawn in
constexpr int32_t BOLD_WEIGHT = 700;
constexpr size_t FACE_SIZE = sizeof(LogFont::faceName);

void append(char* name, const char* part)
{
    std::strncat(name, part, FONT_NAME_SIZE - 1 - std::strlen(name));
}

// The name of a font; a font without a face name has the default face.
void nameOf(const LogFont& font, FontName name)
{
    name[0] = '\0';
    const size_t faceLength = strnlen(font.faceName, FACE_SIZE);
    if (faceLength == 0)
        append(name, DEFAULT_FACE);
    else
        std::strncat(name, font.faceName, faceLength);  // a face name need not end in a NUL
    if (font.weight >= BOLD_WEIGHT)
        append(name, " Bold");
    if (font.italic != 0)
        append(name, " Italic");
}

// The listed index (from 1) of `name`, or 0.
int32_t listedIndex(const CgmWriter* writer, const FontName name)
{
    for (int32_t i = 0; i < writer->fontNameCount; ++i)
        if (std::strcmp(writer->fontNames[i], name) == 0)
            return i + 1;
    return 0;
}

}  // namespace

void collectFontNames(CgmWriter* writer)
{
    writer->fontNameCount = 0;
    writer->otherPageFont = false;
    std::strcpy(writer->fontNames[0], DEFAULT_FACE);
    for (int32_t index = 0; index < writer->vector->fonts.count; ++index) {
        const LogFont* font = fontOf(writer, index);
        if (font == nullptr)
            continue;
        CodePage page = CodePage::Cp1252;
        writer->otherPageFont =
            writer->otherPageFont || (cgmCodePageOfCharset(font->charSet, &page) && page != CodePage::Cp1252);
        FontName name;
        nameOf(*font, name);
        if (std::strcmp(name, DEFAULT_FACE) == 0)
            continue;
        writer->fontNameCount = writer->fontNameCount == 0 ? 1 : writer->fontNameCount;
        if (listedIndex(writer, name) == 0 && writer->fontNameCount < MAX_FONT_NAMES)
            std::strcpy(writer->fontNames[writer->fontNameCount++], name);
    }
}

int32_t fontIndexOf(const CgmWriter* writer, int32_t fontIndex)
{
    const LogFont* font = fontOf(writer, fontIndex);
    if (writer->fontNameCount == 0 || font == nullptr)
        return 1;
    FontName name;
    nameOf(*font, name);
    const int32_t listed = listedIndex(writer, name);
    return listed != 0 ? listed : 1;  // a face past the list's end: the default
}
