// The conformance run: renders every metafile of a suite folder (NAME.cgm
// beside images/NAME.png, its reference picture) with the filter and the
// reference kernels, as `cgmtool render` makes a PNG, into the reference's
// size as the suite draws its pictures (the aspect ratio of the VDC extent
// kept, at the bottom left, on white), scores each against its
// reference by ink overlap, prints a table and the means per test family, and
// checks the scores against a table of thresholds.
//
//   conformance_run --suite DIR [--thresholds FILE [--update]] [--out DIR] [-j N] [NAME...]
//
// NAME picks the files whose names start with it (a file or a family: CELARY).
// --update raises each threshold to the score less a margin; never lowers one.
// --out writes NAME.png (the rendering) and NAME-compare.png (reference,
// rendering, and their ink: black in both, red only rendered, blue only in the
// reference) for each file.
// Exit status: 0 all thresholds met, 1 a file fell below its threshold or the
// run failed, 2 a usage error, 77 the suite folder is absent (skipped).
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "filter/cgmfilter.h"
#include "host/raster_kernel.h"
#include "tests/conformance/ink_score.h"
#include "tools/png_writer.h"

namespace fs = std::filesystem;
using conformance::RgbImage;

namespace {

constexpr int EXIT_PASSED = 0, EXIT_BELOW = 1, EXIT_USAGE = 2, EXIT_SKIPPED = 77;
constexpr int32_t SIZE_EXACT_BOX = 1, SIZE_FIT = 2;  // the sizing modes of fltInfo and fltLoad
constexpr double UPDATE_MARGIN = 0.02;
constexpr int DEFAULT_JOBS = 6;

struct Options {
    fs::path suite;
    fs::path thresholds;
    fs::path out;
    bool update = false;
    int jobs = DEFAULT_JOBS;
    std::vector<std::string> names;
};

struct Outcome {
    std::string name;
    int32_t result = 0;  // of fltLoad
    double score = 0;
    std::string problem;  // the run's own trouble (a missing reference, an unwritable file)
};

// ---- pictures --------------------------------------------------------------

// Where the filter's rows go: the picture's `width` x `height` pixels at the
// bottom left of the canvas.
struct RowSink {
    RgbImage* canvas;
    int32_t width, height;
    int32_t rows = 0;
};

int32_t FLT_CALL takeRow(uintptr_t context, BitmapHandle*, void* row, int32_t, int32_t rowNumber,
                         int32_t rows, uintptr_t)
{
    auto& sink = *reinterpret_cast<RowSink*>(context);
    RgbImage& canvas = *sink.canvas;
    if (rows != 1 || rowNumber != sink.rows || rowNumber >= sink.height || row == nullptr)
        return 0;
    const auto* bgr = static_cast<const uint8_t*>(row);
    const size_t top = static_cast<size_t>(canvas.height - sink.height);
    uint8_t* rgb = &canvas.pixels[(top + rowNumber) * canvas.width * 3];
    for (int x = 0; x < sink.width; ++x) {
        rgb[3 * x] = bgr[3 * x + 2];
        rgb[3 * x + 1] = bgr[3 * x + 1];
        rgb[3 * x + 2] = bgr[3 * x];
    }
    ++sink.rows;
    return FLT_SUCCESS;
}

// The size fltInfo gives the picture inside the canvas, its aspect ratio kept; its result.
int32_t pictureSize(const std::string& file, const RgbImage& canvas, int32_t* width, int32_t* height)
{
    const int32_t handle = rkOpen(file.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    if (handle < 0)
        return FLT_ERR_OPEN;
    FileInfo info{};
    InfoRequest query{};
    query.file = handle;
    query.info = &info;
    query.width = canvas.width;
    query.height = canvas.height;
    query.sizingMode = SIZE_FIT;
    const int32_t result = fltInfo(&query);
    rkClose(handle);
    *width = std::clamp(info.width, 1, canvas.width);
    *height = std::clamp(info.height, 1, canvas.height);
    return result;
}

// The file rendered by the filter as a host renders it (fltInfo sizes it,
// fltLoad draws it) into the canvas, as the suite's pictures show it: the
// aspect ratio of the VDC extent kept, at the bottom left, on white. The
// load's result (or fltInfo's, when that fails).
int32_t render(const fs::path& file, RgbImage& canvas)
{
    canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height * 3, 255);
    const std::string name = file.string();
    RowSink sink{&canvas, 0, 0};
    const int32_t sized = pictureSize(name, canvas, &sink.width, &sink.height);
    if (sized != FLT_SUCCESS)
        return sized;
    BitmapHandle bitmap{};
    LoadRequest load{};
    load.fileName = name.c_str();
    load.bitmap = &bitmap;
    load.callback = takeRow;
    load.callbackContext = reinterpret_cast<uintptr_t>(&sink);
    load.width = sink.width;
    load.height = sink.height;
    load.sizingMode = SIZE_EXACT_BOX;
    const int32_t result = fltLoad(&load);
    return result == FLT_SUCCESS && sink.rows != sink.height ? 0 : result;
}

// A PNG file as RGB, laid onto white where it is transparent.
std::optional<RgbImage> readPng(const fs::path& file)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.string().c_str()))
        return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 3);
    for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
        const unsigned alpha = rgba[4 * i + 3];
        for (int c = 0; c < 3; ++c)
            image.pixels[3 * i + c] =
                static_cast<uint8_t>((rgba[4 * i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
    return image;
}

bool writePng(const fs::path& file, const RgbImage& image)
{
    std::FILE* stream = std::fopen(file.string().c_str(), "wb");
    if (stream == nullptr)
        return false;
    cgmtool::PngWriter png;
    bool written = png.start(stream, image.width, image.height);
    std::vector<uint8_t> bgr(static_cast<size_t>(image.width) * 3);
    for (int y = 0; written && y < image.height; ++y) {
        const uint8_t* rgb = &image.pixels[static_cast<size_t>(y) * image.width * 3];
        for (int x = 0; x < image.width; ++x)
            bgr[3 * x] = rgb[3 * x + 2], bgr[3 * x + 1] = rgb[3 * x + 1], bgr[3 * x + 2] = rgb[3 * x];
        written = png.writeBgrRow(bgr.data());
    }
    written = written && png.finish();
    return std::fclose(stream) == 0 && written;
}

void paste(RgbImage& onto, const RgbImage& image, int left)
{
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[static_cast<size_t>(y) * image.width * 3], image.width * 3,
                    &onto.pixels[(static_cast<size_t>(y) * onto.width + left) * 3]);
}

// Reference, rendering and the two inks as the score compared them.
RgbImage sideBySide(const RgbImage& reference, const RgbImage& rendering, bool cutToInk)
{
    const conformance::InkMasks masks = conformance::inkMasks(rendering, reference, cutToInk);
    RgbImage inks{masks.width, masks.height, std::vector<uint8_t>(masks.a.size() * 3, 255)};
    for (size_t i = 0; i < masks.a.size(); ++i) {
        const uint8_t colour[3][3] = {{0, 0, 0}, {230, 0, 0}, {0, 0, 230}};
        const int which = masks.a[i] && masks.b[i] ? 0 : masks.a[i] ? 1 : masks.b[i] ? 2 : -1;
        if (which >= 0)
            std::copy_n(colour[which], 3, &inks.pixels[3 * i]);
    }
    constexpr int GAP = 8;
    const int height = std::max({reference.height, rendering.height, inks.height});
    RgbImage sheet{reference.width + rendering.width + inks.width + 2 * GAP, height, {}};
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * height * 3, 160);
    paste(sheet, reference, 0);
    paste(sheet, rendering, reference.width + GAP);
    paste(sheet, inks, reference.width + rendering.width + 2 * GAP);
    return sheet;
}

// ---- one file --------------------------------------------------------------

std::string upperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// images/NAME.png; some files of the suite are named in lower case, their pictures not.
fs::path referenceOf(const fs::path& suite, const std::string& name)
{
    const fs::path exact = suite / "images" / (name + ".png");
    return fs::exists(exact) ? exact : suite / "images" / (upperCase(name) + ".png");
}

Outcome runOne(const Options& options, const std::string& name)
{
    Outcome outcome{name, 0, 0, {}};
    const auto reference = readPng(referenceOf(options.suite, name));
    if (!reference) {
        outcome.problem = "no readable reference picture images/" + name + ".png";
        return outcome;
    }
    RgbImage rendering{reference->width, reference->height, {}};
    outcome.result = render(options.suite / (name + ".cgm"), rendering);
    if (outcome.result != FLT_SUCCESS)
        return outcome;
    const conformance::InkScore score = conformance::inkScore(rendering, *reference);
    outcome.score = score.f1;
    if (!options.out.empty() &&
        !(writePng(options.out / (name + ".png"), rendering) &&
          writePng(options.out / (name + "-compare.png"), sideBySide(*reference, rendering, score.cutToInk))))
        outcome.problem = "cannot write the pictures into " + options.out.string();
    return outcome;
}

std::vector<Outcome> runAll(const Options& options, const std::vector<std::string>& names)
{
    std::vector<Outcome> outcomes(names.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < names.size(); i = next++)
            outcomes[i] = runOne(options, names[i]);
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < std::min<int>(options.jobs, static_cast<int>(names.size())); ++i)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
    return outcomes;
}

// ---- the suite, the thresholds, the table ----------------------------------

std::vector<std::string> suiteFiles(const Options& options)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(options.suite)) {
        if (entry.path().extension() != ".cgm")
            continue;
        const std::string name = entry.path().stem().string();
        const bool chosen = options.names.empty() || std::any_of(options.names.begin(), options.names.end(),
                                                                 [&](const std::string& prefix) {
                                                                     return name.rfind(prefix, 0) == 0;
                                                                 });
        if (chosen)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The family of a test: its name without the digits (TXTALN12: TXTALN).
std::string familyOf(const std::string& name)
{
    std::string family;
    for (char c : upperCase(name))
        if (!std::isdigit(static_cast<unsigned char>(c)))
            family += c;
    return family;
}

std::map<std::string, double> readThresholds(const fs::path& file)
{
    std::map<std::string, double> thresholds;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        double threshold;
        if (words >> name && name[0] != '#' && words >> threshold)
            thresholds[name] = threshold;
    }
    return thresholds;
}

constexpr const char* THRESHOLDS_HEADER =
    "# The least ink-overlap score each conformance file must reach: NAME SCORE.\n"
    "# Raised from a run by scripts/conformance.sh --update (the score less 0.02;\n"
    "# a threshold is never lowered). A file not listed is scored but not checked.\n";

bool writeThresholds(const fs::path& file, const std::map<std::string, double>& thresholds)
{
    const fs::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary);
        out << THRESHOLDS_HEADER;
        char line[64];
        for (const auto& [name, threshold] : thresholds) {
            std::snprintf(line, sizeof line, "%s %.3f\n", name.c_str(), threshold);
            out << line;
        }
        if (!out.flush())
            return false;
    }
    std::error_code problem;
    fs::rename(temporary, file, problem);
    return !problem;
}

// The score less the margin, rounded down to the thousandth.
double thresholdFor(double score)
{
    return std::max(0.0, std::floor((score - UPDATE_MARGIN) * 1000) / 1000);
}

void printTable(const std::vector<Outcome>& outcomes, const std::map<std::string, double>& thresholds)
{
    std::printf("%-10s %6s %7s %9s\n", "file", "result", "score", "threshold");
    for (const Outcome& o : outcomes) {
        const auto threshold = thresholds.find(o.name);
        char limit[16] = "-";
        if (threshold != thresholds.end())
            std::snprintf(limit, sizeof limit, "%.3f", threshold->second);
        const bool below = threshold != thresholds.end() && o.score < threshold->second;
        std::printf("%-10s %6d %7.3f %9s%s%s%s\n", o.name.c_str(), o.result, o.score, limit,
                    below ? "  BELOW" : "", o.problem.empty() ? "" : "  ", o.problem.c_str());
    }

    std::map<std::string, std::pair<double, int>> families;
    double total = 0;
    int loaded = 0;
    for (const Outcome& o : outcomes) {
        auto& [sum, count] = families[familyOf(o.name)];
        sum += o.score, ++count, total += o.score, loaded += o.result == FLT_SUCCESS;
    }
    std::vector<std::pair<double, std::string>> means;
    for (const auto& [family, sums] : families)
        means.emplace_back(sums.first / sums.second, family);
    std::sort(means.begin(), means.end());
    std::printf("\n%-10s %5s %7s\n", "family", "files", "mean");
    for (const auto& [mean, family] : means)
        std::printf("%-10s %5d %7.3f\n", family.c_str(), families[family].second, mean);
    std::printf("\n%zu files, %d loaded, mean score %.3f\n", outcomes.size(), loaded,
                outcomes.empty() ? 0.0 : total / static_cast<double>(outcomes.size()));
}

// ---- the command line ------------------------------------------------------

std::optional<Options> parseOptions(int argc, char** argv, std::string& error)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--update") {
            options.update = true;
        } else if ((argument == "--suite" || argument == "--thresholds" || argument == "--out" ||
                    argument == "-j") &&
                   hasValue) {
            const std::string value = argv[++i];
            if (argument == "--suite")
                options.suite = value;
            else if (argument == "--thresholds")
                options.thresholds = value;
            else if (argument == "--out")
                options.out = value;
            else if (options.jobs = std::atoi(value.c_str()); options.jobs < 1 || options.jobs > 64)
                return error = "-j takes 1 to 64", std::nullopt;
        } else if (!argument.empty() && argument[0] == '-') {
            return error = "unknown option or missing value: " + argument, std::nullopt;
        } else {
            options.names.push_back(argument);
        }
    }
    if (options.suite.empty())
        return error = "expects --suite DIR", std::nullopt;
    if (options.update && options.thresholds.empty())
        return error = "--update needs --thresholds FILE", std::nullopt;
    return options;
}

// The pictures never go into the suite's folder.
bool outsideSuite(const Options& options)
{
    const fs::path suite = fs::weakly_canonical(options.suite);
    const fs::path out = fs::weakly_canonical(options.out);
    const auto [end, unused] = std::mismatch(suite.begin(), suite.end(), out.begin(), out.end());
    return end != suite.end();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "conformance_run: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    if (!fs::is_directory(options->suite)) {
        std::printf("conformance: SKIPPED: no conformance suite at %s\n", options->suite.string().c_str());
        return EXIT_SKIPPED;
    }
    if (!options->out.empty()) {
        std::error_code problem;
        if (!outsideSuite(*options) || (fs::create_directories(options->out, problem), problem)) {
            std::fprintf(stderr, "conformance_run: cannot write pictures into %s\n",
                         options->out.string().c_str());
            return EXIT_USAGE;
        }
    }
    const std::vector<std::string> names = suiteFiles(*options);
    if (names.empty()) {
        std::fprintf(stderr, "conformance_run: no file of %s matches\n", options->suite.string().c_str());
        return EXIT_BELOW;
    }
    std::map<std::string, double> thresholds;
    if (!options->thresholds.empty())
        thresholds = readThresholds(options->thresholds);

    const std::vector<Outcome> outcomes = runAll(*options, names);
    printTable(outcomes, thresholds);

    std::string below, problems;
    for (const Outcome& o : outcomes) {
        const auto threshold = thresholds.find(o.name);
        if (threshold != thresholds.end() && o.score < threshold->second)
            below += " " + o.name;
        if (!o.problem.empty())
            problems += " " + o.name;
    }
    if (options->update) {
        int raised = 0;
        for (const Outcome& o : outcomes) {
            double& threshold = thresholds.try_emplace(o.name, 0.0).first->second;
            if (thresholdFor(o.score) > threshold)
                threshold = thresholdFor(o.score), ++raised;
        }
        if (!writeThresholds(options->thresholds, thresholds)) {
            std::fprintf(stderr, "conformance_run: cannot write %s\n", options->thresholds.string().c_str());
            return EXIT_BELOW;
        }
        std::printf("%d thresholds raised in %s\n", raised, options->thresholds.string().c_str());
    }
    if (!below.empty())
        std::printf("FAILED: below the threshold:%s\n", below.c_str());
    if (!problems.empty())
        std::printf("FAILED: could not be run:%s\n", problems.c_str());
    return below.empty() && problems.empty() ? EXIT_PASSED : EXIT_BELOW;
}
