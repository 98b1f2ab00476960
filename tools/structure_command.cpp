// cgmtool structure: the pictures, layers and objects a metafile keeps, with
// their WebCGM attributes and the boxes around what they draw.
#include <cstdio>

#include "filter/cgmfilter.h"
#include "host/results.h"
#include "tools/arguments.h"
#include "tools/commands.h"
#include "tools/config_option.h"
#include "tools/picture_info.h"
#include "tools/result_text.h"
#include "tools/structure_output.h"

namespace cgmtool {

namespace {

// Runs the structure command from its arguments to the printed tree. runStructure checks the
// command line, applies the configuration, reads the tree, asks for the size of the rendered image
// and hands both to one of three writers. Each step needs the one before to have succeeded: a
// failure is reported and ends the run before any part of the tree is printed. The helpers above
// it return nothing on failure, and imageSize also leaves the reason in the error string it is
// given.
constexpr int DEFAULT_SIDE = 800;
constexpr int MAX_SIDE = 32767;
// Has to stay the mode render uses by default, since the help promises boxes in pixels of the
// image render draws.
constexpr int32_t MODE_FIT = 2;

// This is a printf format: %s takes the text of configHelp, and a literal percent sign added here
// has to be doubled.
constexpr const char* STRUCTURE_HELP =
    "Usage: cgmtool structure FILE [--json | --xcf] [--size WxH] [--config F]\n\n"
    "Lists the application structures FILE keeps, picture by picture, as they\n"
    "nest: layers, objects and paragraphs with their identifier, type, name,\n"
    "layer, visibility, links (destination, description, behaviour), screentip,\n"
    "regions and view contexts (WebCGM attributes), and the box around what\n"
    "each draws, hidden ones included: in VDC, and in pixels of the image\n"
    "'cgmtool render FILE --width W --height H' draws. A box is of the geometry\n"
    "before clipping and without line widths; a text's box is estimated from its\n"
    "characters' places and its height. An attribute whose values do not fit\n"
    "its WebCGM encoding is listed as refused, with the reason; attributes past\n"
    "the 64 a structure keeps, or longer than 64 KiB of text, are counted.\n\n"
    "Options:\n"
    "  --json      the tree as JSON, for programs\n"
    "  --xcf       the tree as a WebCGM 2.1 XML Companion File\n"
    "  --size WxH  the box the image is fitted into, as render's --width and\n"
    "              --height with its default mode (default 800x800)\n"
    "%s"
    "  -h, --help  show this help\n";

struct ImageSize {
    int32_t width;
    int32_t height;
};

// Splits at the first x, so 800x600 gives 800 and 600. In 800x600x2 the second side is 600x2,
// which is refused for its letter, and 800x leaves an empty side, refused too.
std::optional<ImageSize> parseSize(const std::string& text)
{
    const size_t cross = text.find('x');
    if (cross == std::string::npos)
        return std::nullopt;
    const auto side = [](const std::string& digits) -> std::optional<int32_t> {
        // At most five digits reach std::stoi, so the largest value is 99999, which fits an int
        // and cannot make it throw. Signs and spaces are refused here as well; the range is
        // checked afterwards.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int value = std::stoi(digits);
        return value >= 1 && value <= MAX_SIDE ? std::optional<int32_t>(value) : std::nullopt;
    };
    const auto width = side(text.substr(0, cross)), height = side(text.substr(cross + 1));
    if (!width || !height)
        return std::nullopt;
    return ImageSize{*width, *height};
}

// The image's size as fltInfo gives it for the box: what render draws.
std::optional<ImageSize> imageSize(const std::string& path, const ImageSize& box, std::string& error)
{
    const auto info = pictureInfo(path, box.width, box.height, MODE_FIT, error);
    if (!info)
        return std::nullopt;
    return ImageSize{info->width, info->height};
}

// Prefers the message of the specific fault; the wording of the general result code is used only
// when the fault has no message.
std::string readingFailure(const std::string& path, const structure::TreeReading& reading)
{
    if (const char* message = cgmFaultInfo(reading.fault).message)
        return path + ": " + message;
    return path + ": " + describeResult(reading.result, ResultContext::Load);
}

}  // namespace

int runStructure(int argc, char** argv)
{
    const ArgumentSpec spec{{"--size", "--config"}, {"--json", "--xcf"}};
    std::string error;
    const auto arguments = parseArguments(argc, argv, 2, spec, error);
    if (!arguments)
        return usageError("structure", error);
    // Answered before the FILE count is checked, so that --help works without a file.
    if (arguments->help) {
        std::printf(STRUCTURE_HELP, configHelp(14).c_str());
        return EXIT_OK;
    }
    if (arguments->positional.size() != 1)
        return usageError("structure", "expects exactly one FILE");
    if (arguments->has("--json") && arguments->has("--xcf"))
        return usageError("structure", "--json and --xcf exclude each other");
    ImageSize box{DEFAULT_SIDE, DEFAULT_SIDE};
    if (const auto size = arguments->value("--size")) {
        const auto parsed = parseSize(*size);
        if (!parsed)
            return usageError("structure", "--size takes WxH, each side 1 to 32767, not '" + *size + "'");
        box = *parsed;
    }

    const auto config = applyConfigOption(*arguments, error);  // the faces texts' boxes are estimated in
    if (!config) {
        reportError(error);
        return EXIT_FAILED;
    }
    const std::string& path = arguments->positional.front();
    const structure::TreeReading reading = structure::readStructureTree(path);
    if (!reading.ok) {
        reportError(readingFailure(path, reading));
        return EXIT_FAILED;
    }
    const auto image = imageSize(path, box, error);
    if (!image) {
        reportError(error);
        return EXIT_FAILED;
    }
    // The report only points at the tree inside reading, so reading has to outlive the writer call
    // below.
    const StructureReport report{path, &reading.tree, image->width, image->height};
    const std::string out = arguments->has("--json")  ? structureJson(report)
                            : arguments->has("--xcf") ? structureXcf(report)
                                                      : structureText(report);
    // Written by length and not as a format, so percent signs or zero bytes in the output pass
    // through unchanged.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return EXIT_OK;
}

}  // namespace cgmtool
