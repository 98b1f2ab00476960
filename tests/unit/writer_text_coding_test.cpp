// Texts of code pages other than 1252 through a save and a load: the saved
// metafile announces them (CHARACTER SET LIST, CHARACTER CODING ANNOUNCER,
// ESC % G before UTF-8) and reads back to the same characters, however long;
// a save without them writes none of it.
#include <algorithm>
#include <string>
#include <vector>

#include "filter/cgmfilter.h"
#include "host/host_records.h"
#include "reader/text/code_pages.h"
#include "tests/fixtures/test_vector.h"
#include "tests/unit/reader_fixture.h"

namespace {

// Unicode text in a code page's bytes, as a host's text item holds it.
std::string inPage(CodePage page, const std::u32string& text)
{
    std::string bytes;
    for (const char32_t c : text) {
        uint8_t encoded[2];
        const int32_t size = cgmEncodeInCodePage(page, c, encoded);
        EXPECT_GT(size, 0) << static_cast<uint32_t>(c);
        bytes.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(size));
    }
    return bytes;
}

class TextCodingTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        source.extent(0, 0, 400, 300);
        source.vector.background = 0xFFFFFF;
    }

    void TearDown() override
    {
        vkFree(&source.vector);
        ReaderTest::TearDown();
    }

    int32_t font(uint8_t charset)
    {
        FontDescriptor font{};
        font.size = sizeof(FontDescriptor);
        font.one = 1;
        font.font.charSet = charset;
        return vkAddFont(&source.vector, &font);
    }

    Bytes saved()
    {
        const std::string path = writeTempFile("coded.cgm", {});
        SaveRequest request{};
        request.fileName = path.c_str();
        setSavedVector(request, &source.vector);
        EXPECT_EQ(fltSave(&request), FLT_SUCCESS);
        return readFileBytes(path);
    }

    // The characters of the loaded vector's texts, each item decoded in its font's charset.
    std::vector<std::u32string> loadedTexts()
    {
        std::vector<std::u32string> texts;
        for (int32_t i = 0; i < reader.vector.objects.count; ++i) {
            const auto* header = static_cast<const ObjectHeader*>(vkGetItem(&reader.vector.objects, i));
            if (header == nullptr || header->type != OBJECT_TEXT)
                continue;
            const auto* item = reinterpret_cast<const TextItem*>(header);
            const auto* descriptor =
                static_cast<const FontDescriptor*>(vkGetItem(&reader.vector.fonts, item->font));
            CodePage page = CodePage::Cp1252;
            EXPECT_TRUE(descriptor != nullptr && cgmCodePageOfCharset(descriptor->font.charSet, &page));
            const std::string bytes = loadAddress(item->text);
            std::u32string text;
            for (size_t at = 0; at < bytes.size();) {
                uint32_t c = 0;
                at += static_cast<size_t>(
                    cgmDecodeInCodePage(page, reinterpret_cast<const uint8_t*>(bytes.data()) + at,
                                        static_cast<int32_t>(bytes.size() - at), &c));
                text.push_back(c);
            }
            texts.push_back(text);
        }
        return texts;
    }

    TestVector source;
};

bool contains(const Bytes& file, const std::string& part)
{
    return std::search(file.begin(), file.end(), part.begin(), part.end()) != file.end();
}

TEST_F(TextCodingTest, TextsOfOtherCodePagesReadBackToTheirCharacters)
{
    const std::u32string japanese = U"日本語のテキスト", greek = U"Ελληνικά", cyrillic = U"Кириллица",
                         korean = U"한국어", chinese = U"简体中文", latin = U"café €";
    // Past one string: 100 kana of 3 UTF-8 bytes each go on in APPEND TEXT, no character cut.
    const std::u32string longKana(100, U'あ');
    const struct {
        uint8_t charset;
        CodePage page;
        std::u32string text;
    } texts[] = {
        {128, CodePage::Cp932, japanese}, {161, CodePage::Cp1253, greek},  {204, CodePage::Cp1251, cyrillic},
        {129, CodePage::Cp949, korean},   {134, CodePage::Cp936, chinese}, {0, CodePage::Cp1252, latin},
        {128, CodePage::Cp932, longKana},
    };
    std::vector<std::string> kept;  // the items point into these
    kept.reserve(std::size(texts));
    float y = 0;
    for (const auto& t : texts) {
        kept.push_back(inPage(t.page, t.text));
        source.text(10, y += 30, kept.back(), 10, 0, font(t.charset));
    }
    const Bytes file = saved();
    EXPECT_TRUE(contains(file, "\x1B%G"));
    ASSERT_EQ(parse(file), FLT_SUCCESS);
    const std::vector<std::u32string> loaded = loadedTexts();
    ASSERT_EQ(loaded.size(), std::size(texts));
    for (size_t i = 0; i < loaded.size(); ++i)
        EXPECT_TRUE(loaded[i] == texts[i].text) << i;
}

// Texts of page 1252, and ASCII texts in fonts of any charset, save as they did: no announcement.
TEST_F(TextCodingTest, TextsOfCodePage1252AndAsciiSaveWithoutCoding)
{
    const std::string latin = inPage(CodePage::Cp1252, U"café €"), ascii = "plain";
    source.text(10, 10, latin, 10, 0, font(0));
    source.text(10, 40, ascii, 10, 0, font(128));
    const Bytes file = saved();
    EXPECT_FALSE(contains(file, "\x1B%G"));
    ASSERT_EQ(parse(file), FLT_SUCCESS);
    EXPECT_EQ(reader.text.encoding.listedCount, 0) << "no CHARACTER SET LIST";
    EXPECT_EQ(reader.text.encoding.announcer, 0) << "no CHARACTER CODING ANNOUNCER";
}

}  // namespace
