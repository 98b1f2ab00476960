// Rendered pictures with the real kernels, looked at pixel by pixel: through the
// filter's row delivery and through cgmtool render's PNG, SVG and PDF files.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "filter/cgmfilter.h"
#include "host/raster_kernel.h"
#include "host/vector_kernel.h"
#include "kernel/render_threads.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/fixtures/run_tool.h"
#include "tests/fixtures/test_vector.h"

#ifndef CGMTOOL_PATH
#define CGMTOOL_PATH "cgmtool"
#endif

namespace {

struct Rgb {
    int red, green, blue;
};

constexpr Rgb WHITE{255, 255, 255}, RED{255, 0, 0}, BLUE{0, 0, 255};

bool near(const Rgb& a, const Rgb& b, int tolerance = 40)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

// Anything visibly darker or more coloured than a white background.
bool ink(const Rgb& colour)
{
    return !near(colour, WHITE, 60);
}

// Nearer black than white: the core of a thin line, without its anti-aliased rim.
bool dark(const Rgb& colour)
{
    return colour.red + colour.green + colour.blue < 3 * 128;
}

// A picture, top row first, three bytes red, green, blue per pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    Rgb at(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Pixels in [x1, x2) x [y1, y2) that pass `test`.
    int inkIn(int x1, int y1, int x2, int y2, bool (*test)(const Rgb&) = ink) const
    {
        int count = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                count += test(at(x, y));
        return count;
    }
};

Picture readPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

Picture* collecting = nullptr;

int32_t FLT_CALL collectRow(uintptr_t, BitmapHandle*, void* row, int32_t, int32_t, int32_t, uintptr_t)
{
    const auto* bgr = static_cast<const uint8_t*>(row);
    for (int x = 0; x < collecting->width; ++x) {
        collecting->rgb.insert(collecting->rgb.end(), {bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]});
    }
    ++collecting->height;
    return FLT_SUCCESS;
}

// The picture as the filter delivers it to a host, at exactly width x height.
Picture renderRows(const Bytes& bytes, int32_t width, int32_t height)
{
    const std::string path = writeTempFile("rows.cgm", bytes);
    Picture picture;
    picture.width = width;
    collecting = &picture;
    BitmapHandle bitmap{};
    LoadRequest request{};
    request.fileName = path.c_str();
    request.bitmap = &bitmap;
    request.callback = collectRow;
    request.width = width;
    request.height = height;
    request.sizingMode = 1;
    EXPECT_EQ(fltLoad(&request), FLT_SUCCESS);
    EXPECT_EQ(picture.height, height);
    collecting = nullptr;
    return picture;
}

std::string tempPath(const std::string& name)
{
    return (std::filesystem::path(writeTempFile(".probe", {})).parent_path() / name).string();
}

// The picture as cgmtool render writes it into a PNG.
Picture renderPng(const Bytes& bytes, const std::string& options)
{
    const std::string input = writeTempFile("tool.cgm", bytes);
    const std::string output = tempPath("tool.png");
    std::filesystem::remove(output);
    const ToolRun run = runTool("render " + input + " -o " + output + " " + options);
    EXPECT_EQ(run.status, 0) << run.err;
    return readPng(output);
}

// Metafile pieces: the attribute and shape elements by class and id.
Params rgb(const Rgb& c)
{
    return Params().rgb(static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green),
                        static_cast<uint8_t>(c.blue));
}

struct Drawing {
    MetafileBuilder file;

    Drawing& interior(int32_t style) { return add(CGM_INTERIOR_STYLE, Params().word(style)); }
    Drawing& fillColour(const Rgb& c) { return add(CGM_FILL_COLOUR, rgb(c)); }
    Drawing& lineColour(const Rgb& c) { return add(CGM_LINE_COLOUR, rgb(c)); }
    Drawing& lineType(int32_t type) { return add(CGM_LINE_TYPE, Params().word(type)); }
    Drawing& lineWidth(int32_t width) { return add(CGM_LINE_WIDTH, Params().word(width)); }
    Drawing& hatch(int32_t index) { return add(CGM_HATCH_INDEX, Params().word(index)); }
    Drawing& characterHeight(int32_t height) { return add(CGM_CHARACTER_HEIGHT, Params().word(height)); }
    Drawing& textColour(const Rgb& c) { return add(CGM_TEXT_COLOUR, rgb(c)); }
    Drawing& rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        return add(CGM_RECTANGLE, Params().point(x1, y1).point(x2, y2));
    }
    Drawing& add(CgmElementCode code, const Params& params)
    {
        file.element(code, params);
        return *this;
    }
    Bytes bytes() { return file.standardTail().bytes(); }
};

// A picture with the extent (x1, y1)-(x2, y2) of a file that draws with direct colour.
Drawing drawing(int32_t x1 = 0, int32_t y1 = 0, int32_t x2 = 1000, int32_t y2 = 1000)
{
    Drawing d;
    d.file.beginMetafile("render").beginPicture().colourSelectionMode(1).vdcExtent(x1, y1, x2, y2);
    d.file.beginPictureBody();
    return d;
}

// A red square filled in the upper left quarter of the extent (0,0)-(1000,1000).
Bytes redUpperLeft(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return drawing(x1, y1, x2, y2)
        .interior(1)
        .fillColour(RED)
        .lineColour(RED)
        .rectangle(0, 1000, 500, 500)
        .bytes();
}

// Which quarter of a picture is red: 0 upper left, 1 upper right, 2 lower left, 3 lower right.
int redQuarter(const Picture& p)
{
    const int w = p.width, h = p.height;
    const Rgb samples[] = {p.at(w / 4, h / 4), p.at(3 * w / 4, h / 4), p.at(w / 4, 3 * h / 4),
                           p.at(3 * w / 4, 3 * h / 4)};
    int found = -1;
    for (int q = 0; q < 4; ++q) {
        if (near(samples[q], RED))
            found = found == -1 ? q : 9;
        else if (!near(samples[q], WHITE))
            return 9;
    }
    return found;
}

TEST(RenderTest, TheExtentsFirstCornerIsTheLowerLeftOfThePicture)
{
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2;
        int quarter;
    };
    const Case cases[] = {
        {"upright", 0, 0, 1000, 1000, 0},
        {"y runs down", 0, 1000, 1000, 0, 2},
        {"x runs left", 1000, 0, 0, 1000, 1},
        {"both flipped", 1000, 1000, 0, 0, 3},
    };
    for (const Case& c : cases) {
        const Bytes bytes = redUpperLeft(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(redQuarter(renderRows(bytes, 80, 60)), c.quarter) << c.name << ", delivered rows";
        EXPECT_EQ(redQuarter(renderPng(bytes, "--width 80 --height 60 --mode 1")), c.quarter)
            << c.name << ", PNG";
    }
}

TEST(RenderTest, TheBackgroundColourFillsTheWholePicture)
{
    const Rgb green{10, 200, 30};
    Drawing d = drawing();
    d.file.backgroundColour(10, 200, 30);
    const Picture picture = renderPng(d.rectangle(100, 100, 900, 900).bytes(), "--width 50 --height 50");
    ASSERT_EQ(picture.width, 50);
    for (const auto& [x, y] : {std::pair{0, 0}, {49, 0}, {0, 49}, {49, 49}, {25, 25}})
        EXPECT_TRUE(near(picture.at(x, y), green, 2)) << x << "," << y;
}

// A hollow shape is outlined in the fill colour (ISO 8632-1) with the line
// attributes, or with the edge attributes while EDGE VISIBILITY is on; a
// filled or empty one with the edge attributes, only while EDGE VISIBILITY is on.
TEST(RenderTest, ShapesAreFilledWithTheBrushAndOutlinedByTheirInteriorStyle)
{
    constexpr Rgb GREEN{0, 255, 0};
    struct Case {
        const char* name;
        int32_t interior;
        bool edges;
        Rgb inside, outline;
    };
    for (const Case& c :
         {Case{"solid", 1, false, RED, WHITE}, Case{"solid, edges on", 1, true, RED, GREEN},
          Case{"hollow", 0, false, WHITE, RED}, Case{"hollow, edges on", 0, true, WHITE, GREEN},
          Case{"empty", 4, false, WHITE, WHITE}, Case{"empty, edges on", 4, true, WHITE, GREEN}}) {
        const Bytes bytes = drawing()
                                .interior(c.interior)
                                .fillColour(RED)
                                .lineColour(BLUE)
                                .lineWidth(30)  // 6 pixels at 200 pixels for 1000 units
                                .add(CGM_EDGE_VISIBILITY, Params().word(c.edges ? 1 : 0))  // EDGE VISIBILITY
                                .add(CGM_EDGE_COLOUR, rgb(GREEN))                          // EDGE COLOUR
                                .add(CGM_EDGE_WIDTH_SPECIFICATION_MODE,
                                     Params().word(0))  // EDGE WIDTH SPECIFICATION MODE absolute
                                .add(CGM_EDGE_WIDTH, Params().word(30))  // EDGE WIDTH, as the line's
                                .rectangle(200, 200, 800, 800)
                                .add(CGM_CIRCLE, Params().point(500, 500).word(80))  // CIRCLE inside it
                                .bytes();
        const Picture p = renderRows(bytes, 200, 200);
        EXPECT_TRUE(near(p.at(70, 100), c.inside)) << c.name << ": inside the rectangle";
        EXPECT_TRUE(near(p.at(38, 100), c.outline)) << c.name << ": just outside its left side";
        EXPECT_TRUE(near(p.at(100, 100), c.inside)) << c.name << ": inside the circle";
        EXPECT_TRUE(near(p.at(118, 100), near(c.outline, WHITE) ? c.inside : c.outline))
            << c.name << ": just outside the circle";
        EXPECT_TRUE(near(p.at(20, 100), WHITE)) << c.name << ": outside";
    }
}

// Whether the picture has a pixel near `colour` within one pixel of (x, y).
bool nearby(const Picture& p, int x, int y, const Rgb& colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < p.width && ny < p.height && near(p.at(nx, ny), colour, 64))
                return true;
        }
    return false;
}

// The share of the pixels of two pictures of one size that are visibly unlike:
// a pixel of either with nothing of its colour within a pixel of its place in
// the other (so that edges moved by rounding do not count).
double unlikeShare(const Picture& a, const Picture& b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.width != b.width || a.height != b.height || a.width * a.height == 0)
        return 1.0;
    int unlike = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            unlike += !nearby(b, x, y, a.at(x, y)) || !nearby(a, x, y, b.at(x, y));
    return static_cast<double>(unlike) / (a.width * a.height);
}

// A drawing saved by the filter draws as it did: its solid panels and its
// hatched housing are still filled (with their outlines alone, 2 % of the
// picture is unlike).
TEST(RenderTest, AConvertedDrawingLooksLikeTheOriginal)
{
    const std::string original = std::string(CGM_EXAMPLES_DIR) + "/drawing.cgm";
    const std::string converted = tempPath("converted-drawing.cgm");
    const ToolRun run = runTool("convert " + original + " " + converted);
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture before = renderRows(readFileBytes(original), 800, 600);
    const Picture after = renderRows(readFileBytes(converted), 800, 600);
    EXPECT_LT(unlikeShare(before, after), 0.001);
}

// The metafiles of a folder, in a stable order.
std::vector<std::string> metafilesIn(const std::string& folder)
{
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cgm" || extension == ".CGM"))
            paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Whether the file loads; it is then saved to `saved` as the host saves a
// vector it loaded.
bool loadAndSave(const std::string& path, const std::string& saved)
{
    VectorHandle vector{};
    vkInit(&vector);
    LoadRequest load{};
    load.fileName = path.c_str();
    load.vector = &vector;
    bool done = fltLoad(&load) == FLT_SUCCESS;
    if (done) {
        SaveRequest save{};
        save.fileName = saved.c_str();
        setSavedVector(save, &vector);
        done = fltSave(&save) == FLT_SUCCESS;
        EXPECT_TRUE(done) << "the save of " << path;
    }
    vkFree(&vector);
    return done;
}

// Whatever a metafile draws, filled areas, curves, markers, cell arrays and
// turned text among them, its saved copy draws again: a save keeps the picture,
// not only the objects. Pictures 160 pixels square, each file beside its copy.
TEST(RenderTest, EveryMetafileDrawsItsPictureAgainAfterASave)
{
    const std::string saved = tempPath("saved-again.cgm");
    int compared = 0;
    for (const std::string& folder :
         {std::string(CGM_EXAMPLES_DIR), std::string(CGM_CORPUS_DIR), std::string(CGM_CORPUS_DIR) + "/peers",
          std::string(CGM_CORPUS_DIR) + "/../conformance/webcgm-static"}) {
        for (const std::string& path : metafilesIn(folder)) {
            if (!loadAndSave(path, saved))
                continue;
            SCOPED_TRACE(path);
            const Picture before = renderRows(readFileBytes(path), 160, 160);
            const Picture after = renderRows(readFileBytes(saved), 160, 160);
            EXPECT_LT(unlikeShare(before, after), 0.005);
            ++compared;
        }
    }
    EXPECT_GT(compared, 0) << "no metafile found that loads";
}

// Pixels of the picture near the colour.
double shareNear(const Picture& p, const Rgb& colour)
{
    int found = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            found += near(p.at(x, y), colour);
    return p.width * p.height == 0 ? 0.0 : static_cast<double>(found) / (p.width * p.height);
}

// An independent reader fills the polygons the filter saves: LibreOffice (part
// of what the test command installs) draws a rectangle with an outline, a
// slanted quadrilateral with one and a rectangle without one, each covering a
// sixth of the picture.
TEST(RenderTest, LibreOfficeFillsTheSavedPolygons)
{
    ASSERT_EQ(std::system("command -v soffice >/dev/null 2>&1"), 0)
        << "soffice is missing: scripts/install-deps.sh installs LibreOffice";
    const Rgb green{0, 255, 0};
    TestVector vector;
    vector.extent(0, 0, 1000, 1000);
    vector.vector.background = packRgb(255, 255, 255);
    const int32_t pen = vector.pen(PEN_SOLID, 4, 0);
    vector.polygon({{100, 550}, {450, 550}, {450, 950}, {100, 950}}, pen,
                   vector.brush(BRUSH_SOLID, packRgb(255, 0, 0), 0));
    vector.polygon({{550, 550}, {950, 600}, {900, 950}, {600, 900}}, pen,
                   vector.brush(BRUSH_SOLID, packRgb(0, 255, 0), 0));
    vector.polygon({{100, 50}, {450, 50}, {450, 450}, {100, 450}}, vector.pen(PEN_NULL, 4, 0),
                   vector.brush(BRUSH_SOLID, packRgb(0, 0, 255), 0));

    const std::filesystem::path folder = std::filesystem::path(tempPath("office-fills"));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string saved = (folder / "polygons.cgm").string();
    SaveRequest request{};
    request.fileName = saved.c_str();
    setSavedVector(request, &vector.vector);
    ASSERT_EQ(fltSave(&request), FLT_SUCCESS);
    const std::string command = "timeout 120 soffice --headless -env:UserInstallation=file://" +
                                (folder / "profile").string() + " --convert-to png --outdir " +
                                folder.string() + " " + saved + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Picture picture = readPng((folder / "polygons.png").string());
    ASSERT_GT(picture.width, 0);
    for (const auto& [name, colour] : {std::pair{"red", RED}, {"green", green}, {"blue", BLUE}})
        EXPECT_GT(shareNear(picture, colour), 0.04) << name;
    std::filesystem::remove_all(folder);
}

// The share of dark pixels whose neighbour three steps along (dx, dy) is dark too.
double alignment(const Picture& p, int dx, int dy)
{
    int inked = 0, aligned = 0;
    for (int y = 40; y < 160; ++y)
        for (int x = 40; x < 160; ++x)
            if (dark(p.at(x, y))) {
                ++inked;
                aligned += dark(p.at(x + 3 * dx, y + 3 * dy));
            }
    return inked == 0 ? 0 : static_cast<double>(aligned) / inked;
}

TEST(RenderTest, HatchLinesRunTheWayTheHatchIndexSays)
{
    struct Case {
        const char* name;
        int32_t index;
        bool yDown;
        int dx, dy;  // direction of the lines on the page
    };
    const Case cases[] = {
        {"horizontal", 1, false, 1, 0},
        {"vertical", 2, false, 0, 1},
        {"positive slope rises", 3, false, 1, -1},
        {"negative slope falls", 4, false, 1, 1},
        {"positive slope in a picture whose y runs down falls", 3, true, 1, 1},
    };
    const int directions[4][2] = {{1, 0}, {0, 1}, {1, -1}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = drawing(0, c.yDown ? 1000 : 0, 1000, c.yDown ? 0 : 1000)
                                .interior(3)
                                .hatch(c.index)
                                .fillColour({0, 0, 0})
                                .rectangle(0, 0, 1000, 1000)
                                .bytes();
        const Picture p = renderRows(bytes, 200, 200);
        const int inked = p.inkIn(40, 40, 160, 160, dark);
        EXPECT_GT(inked, 120 * 120 / 10) << "lines about 8 pixels apart";
        EXPECT_LT(inked, 120 * 120 / 5);
        for (const auto& d : directions) {
            const bool along = d[0] == c.dx && d[1] == c.dy;
            if (along)
                EXPECT_GT(alignment(p, d[0], d[1]), 0.9) << d[0] << "," << d[1];
            else
                EXPECT_LT(alignment(p, d[0], d[1]), 0.6) << d[0] << "," << d[1];
        }
    }
}

// Runs of ink along a horizontal line drawn at the picture's middle row.
int inkRuns(const Picture& p)
{
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < p.width; ++x) {
        const bool here = ink(p.at(x, p.height / 2 - 1)) || ink(p.at(x, p.height / 2));
        runs += here && !inRun;
        inRun = here;
    }
    return runs;
}

TEST(RenderTest, LineTypesShowTheirDashes)
{
    struct Case {
        const char* name;
        int32_t type;
        int fewest, most;
    };
    const Case cases[] = {
        {"solid", 1, 1, 1},      {"dash", 2, 6, 12},  // 18 on, 6 off over 180 pixels
        {"dot", 3, 25, 35},                           // 3 on, 3 off
        {"dash-dot", 4, 12, 20}, {"dash-dot-dot", 5, 18, 35},
    };
    for (const Case& c : cases) {
        const Bytes bytes =
            drawing().lineType(c.type).file.polyline({{50, 500}, {950, 500}}).standardTail().bytes();
        const int runs = inkRuns(renderRows(bytes, 200, 100));
        EXPECT_GE(runs, c.fewest) << c.name;
        EXPECT_LE(runs, c.most) << c.name;
    }
}

TEST(RenderTest, TextIsInkedAboveItsBaselineAtItsPositionInItsColour)
{
    // Capitals 100 units high at 200 pixels for 1000 units: 20 pixels above the baseline at y 100.
    Drawing d = drawing().characterHeight(100).textColour(RED);
    const Bytes bytes = d.file.text(100, 500, "HEH").standardTail().bytes();
    const Picture p = renderRows(bytes, 200, 200);

    EXPECT_GT(p.inkIn(20, 81, 80, 100), 150) << "the letters";
    EXPECT_EQ(p.inkIn(0, 0, 19, 200), 0) << "nothing left of the position";
    EXPECT_EQ(p.inkIn(0, 102, 200, 200), 0) << "nothing below the baseline";
    EXPECT_EQ(p.inkIn(0, 0, 200, 77), 0) << "nothing far above the capitals";
    int reddest = 0;
    for (int x = 20; x < 80; ++x)
        reddest = std::max(reddest, near(p.at(x, 90), RED, 60) ? 1 : 0);
    EXPECT_EQ(reddest, 1) << "in the text colour";
}

// Japanese in UTF-8 is drawn through its Shift-JIS text item in a CJK face:
// ink where the same place holds Latin text, above its baseline, right of its position.
TEST(RenderTest, JapaneseTextIsInkedWhereLatinTextIs)
{
    const auto rendered = [](const Params& sets, const std::string& text) {
        Drawing d = drawing().characterHeight(100).textColour(RED).add(CGM_CHARACTER_SET_LIST, sets);
        return renderRows(d.file.text(100, 500, text).standardTail().bytes(), 200, 200);
    };
    const Picture latin = rendered(Params().word(0).string("B").word(1).string("A"), "H\xC9H");
    const Picture japanese = rendered(Params().word(4).string("%/I"), "\xE6\x97\xA5\xE6\x9C\xAC");  // 日本
    for (const Picture* p : {&latin, &japanese}) {
        const char* which = p == &latin ? "latin" : "japanese";
        EXPECT_GT(p->inkIn(20, 81, 80, 100), 150) << which << ": the characters";
        EXPECT_EQ(p->inkIn(0, 0, 19, 200), 0) << which << ": nothing left of the position";
        EXPECT_LT(p->inkIn(0, 104, 200, 200), 5) << which << ": nothing below the baseline";
        EXPECT_EQ(p->inkIn(0, 0, 200, 70), 0) << which << ": nothing far above the capitals";
    }
}

TEST(RenderTest, TheSizingModeChoosesThePictureSize)
{
    struct Case {
        const char* options;
        int width, height;
    };
    const Case cases[] = {
        {"", 800, 400},  // fitted into 800 by 800
        {"--width 300 --height 300", 300, 150},
        {"--width 300", 300, 150},
        {"--height 100", 200, 100},
        {"--width 300 --height 300 --mode 1", 300, 300},
    };
    const Bytes wide = drawing(0, 0, 2000, 1000).rectangle(0, 0, 1000, 1000).bytes();
    for (const Case& c : cases) {
        const Picture p = renderPng(wide, c.options);
        EXPECT_EQ(p.width, c.width) << c.options;
        EXPECT_EQ(p.height, c.height) << c.options;
    }
}

TEST(RenderTest, SvgAndPdfOutputsAreSizedAsThePngWouldBe)
{
    const std::string input = writeTempFile("vector.cgm", redUpperLeft(0, 0, 2000, 1000));
    for (const char* extension : {".svg", ".pdf"}) {
        const std::string output = tempPath(std::string("vector") + extension);
        std::filesystem::remove(output);
        const ToolRun run = runTool("render " + input + " -o " + output + " --width 400");
        ASSERT_EQ(run.status, 0) << run.err;
        const Bytes bytes = readFileBytes(output);
        const std::string text(bytes.begin(), bytes.end());
        if (std::string(extension) == ".svg") {
            EXPECT_NE(text.find("<svg"), std::string::npos);
            EXPECT_NE(text.find("width=\"400\" height=\"200\""), std::string::npos);
            EXPECT_NE(text.find("fill=\"#ff0000\""), std::string::npos) << "the red fill";
        } else {
            EXPECT_EQ(text.rfind("%PDF", 0), 0u);
            EXPECT_NE(text.find("/MediaBox [ 0 0 400 200 ]"), std::string::npos);
        }
    }
}

// A PDF keeps its texts as text, which a reader searches and copies: the
// examples' labels and the characters of other scripts come back out of it.
TEST(RenderTest, APdfKeepsItsTextsAsText)
{
    ASSERT_EQ(std::system("command -v pdftotext >/dev/null 2>&1"), 0)
        << "pdftotext (poppler-utils) is needed";
    Drawing scripts =
        drawing().characterHeight(40).add(CGM_CHARACTER_SET_LIST, Params().word(4).string("%/I"));
    scripts.file
        .text(50, 800,
              "Gr\xC3\xBC\xC3\x9F"
              "e \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1")  // Grüße Ελλάδα
        .text(50, 600, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xD0\x9C\xD0\xB8\xD1\x80")  // 日本語 Мир
        .standardTail();
    const struct {
        std::string input;
        std::vector<std::string> texts;
    } cases[] = {
        {CGM_EXAMPLES_DIR "/shapes.cgm", {"SHAPES AND FILLS", "HATCH CROSS", "cgmfilter example sheet"}},
        {CGM_EXAMPLES_DIR "/drawing.cgm", {"OUTLET", "SECTION A-A", "NOTES: 1. BREAK ALL SHARP EDGES."}},
        {writeTempFile("scripts.cgm", scripts.file.bytes()),
         {"Gr\xC3\xBC\xC3\x9F"
          "e",
          "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
          "\xD0\x9C\xD0\xB8\xD1\x80"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string pdf = tempPath("searchable.pdf"), text = tempPath("searchable.txt");
        std::filesystem::remove(pdf);
        const ToolRun run = runTool("render " + c.input + " -o " + pdf);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(std::system(("pdftotext -enc UTF-8 " + pdf + " " + text).c_str()), 0);
        const Bytes bytes = readFileBytes(text);
        const std::string found(bytes.begin(), bytes.end());
        for (const std::string& expected : c.texts)
            EXPECT_NE(found.find(expected), std::string::npos) << expected << " in:\n" << found;
    }
}

TEST(RenderTest, AFailedRenderLeavesAnExistingOutputAsItWas)
{
    const Bytes whole = redUpperLeft(0, 0, 1000, 1000);
    const std::string input = writeTempFile("truncated.cgm", Bytes(whole.begin(), whole.end() - 4));
    const auto folder = std::filesystem::path(tempPath("kept"));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const char* name : {"out.png", "out.svg"}) {
        const std::string output = (folder / name).string();
        const Bytes precious{'k', 'e', 'e', 'p'};
        std::filesystem::copy_file(writeTempFile("precious", precious), output);
        const ToolRun run = runTool("render " + input + " -o " + output);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(readFileBytes(output), precious) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2) << "no temporary file left";
}

// Runs cgmtool through sh after `setup` (a umask, a file size limit); returns
// the exit status and leaves standard error in `err`.
int runThroughShell(const std::string& setup, const std::string& arguments, const std::string& err)
{
    const std::string command = setup + "; exec " + CGMTOOL_PATH + " " + arguments + " 2>" + err;
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fileText(const std::string& path)
{
    const Bytes bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(RenderTest, OutputsGetThePermissionsOfTheFileTheyReplaceElseOfTheUmask)
{
    const std::string input = writeTempFile("modes.cgm", redUpperLeft(0, 0, 1000, 1000));
    const auto folder = std::filesystem::path(tempPath("modes"));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string replaced = (folder / "replaced.png").string(), fresh = (folder / "fresh.svg").string();
    std::filesystem::copy_file(input, replaced);
    ASSERT_EQ(chmod(replaced.c_str(), 0604), 0);
    const std::string err = (folder / "err.txt").string();
    for (const std::string& output : {replaced, fresh})
        EXPECT_EQ(runThroughShell("umask 027", "render " + input + " -o " + output + " --width 64", err), 0)
            << fileText(err);
    const struct {
        std::string path;
        mode_t mode;
    } expected[] = {{replaced, 0604}, {fresh, 0640}};
    for (const auto& e : expected) {
        struct stat status {};
        ASSERT_EQ(stat(e.path.c_str(), &status), 0) << e.path;
        EXPECT_EQ(status.st_mode & 07777, e.mode) << e.path;
    }
}

// A file size limit of 512 bytes makes the writes fail once the stream, which
// holds the whole small picture, is flushed: the failure shows when the output
// is completed, and the old file stays.
TEST(RenderTest, FailedWritesGiveOneLineAndLeaveTheOutputAsItWas)
{
    const std::string input = writeTempFile("limited.cgm", redUpperLeft(0, 0, 1000, 1000));
    const auto folder = std::filesystem::path(tempPath("limited"));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string err = tempPath("limited-err.txt");
    const Bytes precious{'k', 'e', 'e', 'p'};
    for (const char* name : {"out.png", "out.pdf"}) {
        const std::string output = (folder / name).string();
        std::filesystem::copy_file(writeTempFile("precious", precious), output);
        const std::string command = "render " + input + " -o " + output + " --width 200";
        EXPECT_EQ(runThroughShell("trap '' XFSZ; ulimit -f 1", command, err), 1) << name;
        const std::string message = fileText(err);
        EXPECT_EQ(message, "cgmtool: " + output + ": cannot write the file: File too large\n");
        EXPECT_EQ(readFileBytes(output), precious) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2) << "no temporary file left";
}

TEST(RenderTest, ManyFilesRenderIntoAFolderOnSeveralThreads)
{
    const auto folder = std::filesystem::path(tempPath("many"));
    std::filesystem::remove_all(folder);
    std::string inputs;
    for (const char* name : {"a", "b", "c", "d", "e"})
        inputs += writeTempFile(std::string(name) + ".cgm", redUpperLeft(0, 0, 1000, 1000)) + " ";
    inputs += writeTempFile("broken.cgm", {'x', 'y'}) + " ";

    const ToolRun run = runTool("render " + inputs + "--outdir " + folder.string() + " -j 3 --width 64");
    EXPECT_EQ(run.status, 1) << "one input is not a metafile";
    EXPECT_NE(run.err.find("broken.cgm"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        const Picture p = readPng((folder / (std::string(name) + ".png")).string());
        EXPECT_EQ(p.width, 64) << name;
        EXPECT_EQ(p.width > 0 ? redQuarter(p) : -1, 0) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "broken.png"));
}

// The bytes a PNG's image data inflates to, read chunk by chunk with every CRC
// checked and the zlib stream inflated to its end (its Adler-32 sum checked);
// empty when anything is wrong.
Bytes inflatedImageData(const Bytes& png)
{
    const auto word = [&](size_t at) {
        return static_cast<uint32_t>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
    };
    Bytes compressed;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = word(at);
        if (at + 12 + length > png.size() ||
            crc32(0, png.data() + at + 4, length + 4) != word(at + 8 + length))
            return {};
        if (std::equal(png.begin() + at + 4, png.begin() + at + 8, "IDAT"))
            compressed.insert(compressed.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    Bytes inflated(64 * 1024 * 1024);
    uLongf size = inflated.size();
    if (uncompress(inflated.data(), &size, compressed.data(), compressed.size()) != Z_OK)
        return {};
    inflated.resize(size);
    return inflated;
}

// A tall picture, encoded in many strips: on any number of threads the PNG
// holds the picture that the filter delivers when drawing on one thread, the
// same on one thread and to within one level per channel on several.
TEST(RenderTest, APngHoldsThePictureOfOneThreadOnAnyNumberOfThreads)
{
    Drawing d = drawing(0, 0, 300, 2000);
    d.interior(3).hatch(4).fillColour(BLUE).lineWidth(3);
    for (int32_t i = 0; i < 40; ++i) {
        d.lineColour({6 * i, 255 - 6 * i, 100}).rectangle(10 + 5 * i, 50 * i, 120 + 4 * i, 50 * i + 70);
        d.add(CGM_POLYLINE,
              Params().point(0, 50 * i).point(300, 50 * i + 37).point(150, 50 * i + 90));  // POLYLINE
    }
    const Bytes bytes = d.bytes();
    kernel::setRenderThreads(1);
    const Picture alone = renderRows(bytes, 300, 2000);
    kernel::setRenderThreads(0);
    EXPECT_GT(alone.inkIn(0, 0, 300, 2000), 30000) << "the picture is drawn";
    for (const int threads : {1, 2, 5, 64}) {
        const Picture png =
            renderPng(bytes, "--width 300 --height 2000 --mode 1 --threads " + std::to_string(threads));
        ASSERT_EQ(png.rgb.size(), alone.rgb.size()) << threads;
        EXPECT_EQ(inflatedImageData(readFileBytes(tempPath("tool.png"))).size(), 2000u * (3 * 300 + 1))
            << threads << " threads: the image data is one valid zlib stream of every row";
        int unlike = 0;
        for (size_t i = 0; i < alone.rgb.size(); ++i)
            unlike += std::abs(alone.rgb[i] - png.rgb[i]) > (threads == 1 ? 0 : 1);
        EXPECT_EQ(unlike, 0) << threads << " threads";
    }
}

// Metafiles of the WebCGM suite whose texts and diagonal hatches cross the
// edges between bands: drawn in bands, each comes out as on one thread, to
// within one level per channel (glyphs that begin above a band, and hatch
// lines ended at its edge, once came out otherwise).
TEST(RenderTest, TextsAndHatchesAcrossBandEdgesDrawAsOnOneThread)
{
    const std::filesystem::path suite(CGM_CONFORMANCE_DIR);
    if (!std::filesystem::exists(suite))
        GTEST_SKIP() << "no conformance suite at " << suite;
    for (const char* name : {"ARCTST02.cgm", "VDCEXT03.cgm", "INTSTL04.cgm", "ESCAPE01.cgm"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = readFileBytes((suite / name).string());
        kernel::setRenderThreads(1);
        const Picture alone = renderRows(bytes, 700, 700);
        kernel::setRenderThreads(7);
        const Picture banded = renderRows(bytes, 700, 700);
        ASSERT_EQ(banded.rgb.size(), alone.rgb.size());
        int unlike = 0;
        for (size_t i = 0; i < alone.rgb.size(); ++i)
            unlike += std::abs(alone.rgb[i] - banded.rgb[i]) > 1;
        EXPECT_EQ(unlike, 0) << "bytes more than one level off";
    }
    kernel::setRenderThreads(0);
}

TEST(RenderTest, UsageErrorsExitWithTwo)
{
    const std::string a = writeTempFile("a.cgm", redUpperLeft(0, 0, 1000, 1000));
    const std::string other = tempPath("other");
    std::filesystem::create_directories(other);
    const std::string b = (std::filesystem::path(other) / "a.cgm").string();
    std::filesystem::copy_file(a, b, std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::string> commands{
        "render",
        "render " + a,
        "render " + a + " -o x.bmp",
        "render " + a + " -o x",
        "render " + a + " " + a + " -o x.png",
        "render " + a + " -o x.png --outdir d",
        "render " + a + " " + b + " --outdir d",
        "render " + a + " --outdir d --format gif",
        "render " + a + " -o x.png --width 0",
        "render " + a + " -o x.png --width 40000",
        "render " + a + " -o x.png -j 0",
        "render " + a + " -o x.png --threads 0",
        "render " + a + " -o x.png --threads 65",
        "render " + a + " -o x.png --threads two",
    };
    for (const std::string& arguments : commands) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 2) << arguments << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    const ToolRun help = runTool("render --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("default 800"), std::string::npos);
}

TEST(RenderTest, EveryCorpusFileRendersOrFailsCleanly)
{
    const std::filesystem::path corpus(CGM_CORPUS_DIR);
    if (!std::filesystem::exists(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    const auto folder = std::filesystem::path(tempPath("corpus"));
    std::filesystem::remove_all(folder);
    std::string inputs;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".cgm" || extension == ".CGM") {
            inputs += entry.path().string() + " ";
            ++files;
        }
    }
    const ToolRun run = runTool("render " + inputs + "--outdir " + folder.string() + " -j 4 --width 200");
    int failures = 0;
    for (size_t at = run.err.find("cgmtool: "); at != std::string::npos;
         at = run.err.find("cgmtool: ", at + 1))
        ++failures;
    EXPECT_EQ(run.status, failures == 0 ? 0 : 1) << run.err;
    EXPECT_LT(failures, files / 4) << run.err;
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(readPng(entry.path().string()).width, 200) << entry.path();
        ++pictures;
    }
    EXPECT_EQ(pictures, files - failures) << "one picture for every file that rendered";
}

}  // namespace
