// cgmtool render: draws metafiles into PNG, SVG or PDF files.
//
// A PNG is made as a host makes a raster image with the filter: fltInfo tells
// the size, fltLoad with a bitmap renders the picture and hands it over row by
// row, and each row goes straight into the PNG encoder. SVG and PDF load the
// picture as a vector and draw it with the kernel's drawing onto cairo's
// vector surfaces. Every output is written to a temporary file beside it and
// renamed into place once complete.
#include <cairo-pdf.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "filter/cgmfilter.h"
#include "host/raster_kernel.h"
#include "host/vector_kernel.h"
#include "kernel/drawing.h"
#include "kernel/render_threads.h"
#include "svg/svg_output.h"
#include "tools/arguments.h"
#include "tools/commands.h"
#include "tools/config_option.h"
#include "tools/output_file.h"
#include "tools/picture_info.h"
#include "tools/png_writer.h"
#include "tools/result_text.h"

namespace cgmtool {

namespace {

constexpr int DEFAULT_SIDE = 800;
constexpr int MAX_SIDE = 32767;
constexpr int MAX_JOBS = 256;
constexpr int MAX_THREADS = 64;
// These are the numbers --mode takes, and they are handed on unchanged to fltInfo, fltLoad and
// vkAdjustSize.
constexpr int32_t MODE_KEEP = 1, MODE_FIT = 2, MODE_KEEP_WIDTH = 3, MODE_KEEP_HEIGHT = 4;
constexpr int64_t PROGRESS_PIXELS = 4'000'000;  // images from this size on show a progress bar

// A printf format with one %s, where runRender puts the help of the config option. A literal
// percent sign added here has to be doubled.
constexpr const char* RENDER_HELP =
    "Usage: cgmtool render FILE -o OUT [--width N] [--height N] [--mode N] [--config F]\n"
    "       cgmtool render FILE... --outdir DIR [--format png|svg|pdf] [-j N] [...]\n\n"
    "Draws metafiles as pictures. The type of OUT follows its extension:\n"
    "  .png  a 24-bit image, rendered by the filter and written row by row\n"
    "  .svg  the picture as vectors, sized in pixels, with its texts, links and\n"
    "        application structures kept (streamed as the file is read)\n"
    "  .pdf  the picture as vectors, on a page sized in points\n"
    "An existing OUT is replaced only once the new file is complete.\n\n"
    "Options:\n"
    "  -o OUT        the file to write (one FILE only)\n"
    "  --outdir DIR  write DIR/NAME.png (or .svg, .pdf) for each FILE named NAME.cgm;\n"
    "                DIR is created if need be\n"
    "  --format F    with --outdir: png (default), svg or pdf\n"
    "  --width N     width of the box the picture is fitted into, 1 to 32767 (default 800)\n"
    "  --height N    height of the box, 1 to 32767 (default 800)\n"
    "  --mode N      sizing mode of the vector kernel:\n"
    "                  1 exactly the box (the picture stretched to fill it)\n"
    "                  2 the largest size of the picture's aspect ratio inside the box (default)\n"
    "                  3 the width given, the height from the aspect ratio\n"
    "                  4 the height given, the width from the aspect ratio\n"
    "                with only --width given the default mode is 3, with only --height 4\n"
    "  -j N          render N files at a time (default 1)\n"
    "  --threads N   draw and encode each PNG on N threads, 1 to 64 (default: the\n"
    "                machine's cores, shared among the files rendered at a time)\n"
    "%s"
    "  -h, --help    show this help\n";

enum class OutputKind { Png, Svg, Pdf };

// Used in two roles: as a request it is a box with the mode that fits the picture into it; as the
// result of pictureSize it is the final size, with the mode set to MODE_KEEP.
struct Sizing {
    int32_t width;
    int32_t height;
    int32_t mode;
};

struct Job {
    std::string input;
    std::string output;
    OutputKind kind;
};

// A one-line bar on standard error, redrawn when the share done changes.
class ProgressBar {
public:
    // Draws the empty bar at once, so that something shows before the first row arrives. A bar
    // that is not shown still counts percentages but prints nothing.
    ProgressBar(bool shown, std::string label) : shown_(shown), label_(std::move(label)) { draw(0); }
    ~ProgressBar()
    {
        // Blanks the line and returns the cursor to its start, so that a following message begins
        // on a clean line. The bar takes 38 columns beyond the label (a space, brackets, 30 cells,
        // a space and the percentage), which the 40 blanks cover.
        if (shown_)
            std::fprintf(stderr, "\r%*s\r", static_cast<int>(label_.size()) + 40, "");
    }

    void update(int64_t done, int64_t total)
    {
        // Called for each row but drawn only when the whole percentage changes: for 8000 rows that
        // is once in 80 rows. The product is 64-bit, and a total of zero counts as done instead of
        // dividing by it.
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != percent_)
            draw(percent);
    }

private:
    void draw(int percent)
    {
        percent_ = percent;
        if (!shown_)
            return;
        constexpr int WIDTH = 30;
        // At 45 percent, 45 * 30 / 100 gives 13 cells filled and 17 blank; the precision cuts the
        // string of signs to 13 and the field width pads the rest.
        const int filled = percent * WIDTH / 100;
        std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled,
                     "==============================", WIDTH - filled, "", percent);
        std::fflush(stderr);
    }

    bool shown_;
    std::string label_;
    int percent_ = -1;
};

// What the row callback needs: the encoder, the size announced by fltInfo and
// what went wrong on the host's side.
struct RowSink {
    PngWriter png;
    int32_t height = 0;
    // Also the number of the row expected next, since rows count from 0.
    int32_t rowsTaken = 0;
    // Not owned; null means that no progress is reported.
    ProgressBar* progress = nullptr;
    // Stays empty while all goes well; renderPng tests it after the load to tell a failure on this
    // side from one of the filter.
    std::string error;
};

// The row callback of fltLoad, run once per row while renderPng waits in the load; the context is
// the address of that function's RowSink.
int32_t FLT_CALL takeRow(uintptr_t context, BitmapHandle*, void* row, int32_t, int32_t rowNumber,
                         int32_t rows, uintptr_t)
{
    auto& sink = *reinterpret_cast<RowSink*>(context);
    // The encoder can only append, so rows must come singly, from the top, without gaps or
    // repeats: after rows 0 and 1 only row 2 is taken. A row at or past the announced height is
    // refused too.
    if (rows != 1 || rowNumber != sink.rowsTaken || rowNumber >= sink.height || row == nullptr) {
        sink.error = "the filter delivered rows the image does not have";
        return 0;
    }
    if (!sink.png.writeBgrRow(static_cast<const uint8_t*>(row))) {
        sink.error = sink.png.error();
        return 0;
    }
    ++sink.rowsTaken;
    if (sink.progress != nullptr)
        sink.progress->update(sink.rowsTaken, sink.height);
    return FLT_SUCCESS;
}

std::string loadFailure(const std::string& input, int32_t result, ResultContext context)
{
    return input + ": " + describeResult(result, context);
}

// The size the picture is drawn at: what fltInfo reports for the request.
std::optional<Sizing> pictureSize(const Job& job, const Sizing& request, std::string& error)
{
    // Asks with the user's box and mode. A picture twice as wide as high, fitted into 800 x 800,
    // comes back as 800 x 400.
    const auto found = pictureInfo(job.input, request.width, request.height, request.mode, error);
    if (!found)
        return std::nullopt;
    const FileInfo& info = *found;
    // The option ranges bound only the sides that were given. A side worked out from the aspect
    // ratio can still pass the limit: 20000 wide at 1:2 would be 40000 high.
    if (info.width < 1 || info.height < 1 || info.width > MAX_SIDE || info.height > MAX_SIDE) {
        error = job.input + ": the picture would be " + std::to_string(info.width) + " x " +
                std::to_string(info.height) + " pixels; each side can be 1 to " + std::to_string(MAX_SIDE) +
                " (choose --width, --height or --mode)";
        return std::nullopt;
    }
    // MODE_KEEP makes the later load take this size as it is, where the original mode would fit
    // the picture a second time.
    return Sizing{info.width, info.height, MODE_KEEP};
}

// Threads for each PNG: what the command line asks, or the machine's share of each file.
int pngThreads = 1;

// Returns an empty string on success, otherwise the line to report, like the other render
// functions here. An early return drops the temporary file through the destructor of
// ReplacingFile, so an existing output stays untouched.
std::string renderPng(const Job& job, const Sizing& request, bool interactive)
{
    std::string error;
    const auto size = pictureSize(job, request, error);
    if (!size)
        return error;
    ReplacingFile output;
    // The stream can only be opened on a file that create has made; whichever step fails has
    // filled in the error.
    std::FILE* stream = output.create(job.output, error) ? output.stream(error) : nullptr;
    if (stream == nullptr)
        return error;

    RowSink sink;
    sink.height = size->height;
    if (!sink.png.start(stream, size->width, size->height, pngThreads))
        return job.output + ": " + sink.png.error();
    // Shown only for a single job on a terminal and from 4,000,000 pixels on: 2000 x 2000 gets a
    // bar, 1999 x 2000 does not. The product is widened to 64 bits before it is compared.
    ProgressBar progress(interactive && int64_t{size->width} * size->height >= PROGRESS_PIXELS,
                         "cgmtool: rendering " + job.output);
    sink.progress = &progress;

    // The size is settled by fltInfo: the load keeps it, so that every row has
    // exactly the width the encoder was given.
    BitmapHandle bitmap{};
    LoadRequest load{};
    load.fileName = job.input.c_str();
    load.bitmap = &bitmap;
    load.callback = takeRow;
    load.callbackContext = reinterpret_cast<uintptr_t>(&sink);
    load.width = size->width;
    load.height = size->height;
    load.sizingMode = size->mode;
    const int32_t result = fltLoad(&load);
    // Looked at before the load's own result, because a refused row or a failed write says more
    // than the code the filter returns after being stopped, and it concerns the output, not the
    // input.
    if (!sink.error.empty())
        return job.output + ": " + sink.error;
    if (result != FLT_SUCCESS)
        return loadFailure(job.input, result, ResultContext::Load);
    // Writes the strips still pending and the closing chunks, so it has to precede commit, which
    // closes the stream. It also fails when the load succeeded but delivered too few rows.
    if (!sink.png.finish())
        return job.output + ": " + sink.png.error();
    if (!output.commit(error))
        return error;
    return {};
}

// Cairo's output callback; the closure is the stream of the temporary file. With an item size of
// 1, fwrite returns the bytes written, so a short write becomes an error status.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length)
{
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

cairo_surface_t* vectorSurface(std::FILE* file, int32_t width, int32_t height)
{
    // Cairo measures PDF pages in points, 72 to the inch, so a width of 720 makes a page ten
    // inches wide.
    return cairo_pdf_surface_create_for_stream(writeToFile, file, width, height);
}

// Draws a loaded vector onto a PDF surface; empty on success.
std::string drawVectorFile(const Job& job, const VectorHandle& vector, const Sizing& size)
{
    std::string error;
    ReplacingFile output;
    std::FILE* stream = output.create(job.output, error) ? output.stream(error) : nullptr;
    if (stream == nullptr)
        return error;
    cairo_surface_t* surface = vectorSurface(stream, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    kernel::drawVector(cr, vector, size.width, size.height);
    // Read before the context is destroyed, since drawing errors are kept in it.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Has to happen while the stream is open, as the rest of the document goes out through
    // writeToFile; commit closes the stream afterwards. An error from the drawing takes precedence
    // over one from finishing.
    const cairo_status_t finished = kernel::finishVectorSurface(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = finished;
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return job.output + ": " + cairo_status_to_string(status);
    if (!output.commit(error))
        return error;
    return {};
}

std::string renderVectorFile(const Job& job, const Sizing& request)
{
    VectorHandle vector;
    // Paired with the vkFree at the single exit below, which a failed load reaches as well. Keep
    // early returns out of the part between them.
    vkInit(&vector);
    LoadRequest load{};
    load.fileName = job.input.c_str();
    // Setting the vector and leaving the bitmap null asks the load for objects instead of rows. No
    // size is given, as the size is worked out from the loaded vector below.
    load.vector = &vector;
    const int32_t result = fltLoad(&load);
    std::string error;
    if (result != FLT_SUCCESS) {
        error = loadFailure(job.input, result, ResultContext::Load);
    } else {
        // Sized as fltInfo sizes a picture.
        Sizing size{request.width, request.height, request.mode};
        // In MODE_KEEP the box is the size. In the other modes vkAdjustSize may rewrite both
        // sides, so the limits are checked only after it.
        if (size.mode != MODE_KEEP)
            vkAdjustSize(&vector, size.mode, &size.width, &size.height);
        if (size.width < 1 || size.height < 1 || size.width > MAX_SIDE || size.height > MAX_SIDE)
            error = job.input + ": the picture would be " + std::to_string(size.width) + " x " +
                    std::to_string(size.height) + "; each side can be 1 to " + std::to_string(MAX_SIDE);
        else
            error = drawVectorFile(job, vector, size);
    }
    vkFree(&vector);
    return error;
}

// Streams the SVG writer's document into the output, at the size fltInfo gives.
std::string renderSvg(const Job& job, const Sizing& request)
{
    std::string error;
    const auto size = pictureSize(job, request, error);
    if (!size)
        return error;
    // The input is opened before the output is created, so an unreadable input leaves no temporary
    // file behind, not even for a moment.
    const int32_t file = rkOpen(job.input.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    if (file < 0)
        return loadFailure(job.input, FLT_ERR_OPEN, ResultContext::Load);
    ReplacingFile output;
    std::FILE* stream = output.create(job.output, error) ? output.stream(error) : nullptr;
    if (stream == nullptr) {
        rkClose(file);
        return error;
    }
    // The last value tells whether the user asked for exactly the box. It has to come from the
    // request, because pictureSize returns MODE_KEEP whatever was asked.
    const cgmsvg::SvgSize svgSize{size->width, size->height, request.mode == MODE_KEEP};
    const cgmsvg::SvgResult written = cgmsvg::writeSvg(file, stream, svgSize);
    // Two separate outcomes: the result concerns reading the metafile and is reported under the
    // input's name, the flag concerns the document and is reported under the output's.
    if (written.result != FLT_SUCCESS)
        return loadFailure(job.input, written.result, ResultContext::Load);
    if (!written.written)
        return job.output + ": the document could not be written";
    if (!output.commit(error))
        return error;
    return {};
}

std::string renderJob(const Job& job, const Sizing& request, bool interactive)
{
    std::error_code ignored;
    // Compares the files themselves, so another spelling of the path or a link to the input is
    // caught too; the final rename could otherwise replace the input. An output that does not
    // exist yet gives false, with the error ignored.
    if (std::filesystem::equivalent(job.input, job.output, ignored))
        return job.output + ": is the input file; choose another output";
    switch (job.kind) {
        case OutputKind::Png:
            return renderPng(job, request, interactive);
        case OutputKind::Svg:
            return renderSvg(job, request);
        case OutputKind::Pdf:
            break;
    }
    return renderVectorFile(job, request);
}

// Renders every job, `workers` at a time; reports each failure as it happens.
bool renderAll(const std::vector<Job>& jobs, const Sizing& request, int workers)
{
    // One job at most draws a bar, so bars of parallel workers cannot overwrite each other on the
    // same line.
    const bool interactive = jobs.size() == 1 && isatty(STDERR_FILENO);
    std::atomic<size_t> next{0};
    std::atomic<bool> allDone{true};
    std::mutex reporting;
    auto work = [&] {
        // The atomic increment hands each index to exactly one worker. With three jobs and two
        // workers, they take 0 and 1, the first to finish takes 2, and both stop once they draw 3
        // and 4. A failed job does not stop the others.
        for (size_t index = next++; index < jobs.size(); index = next++) {
            const std::string error = renderJob(jobs[index], request, interactive);
            if (!error.empty()) {
                allDone = false;
                // Keeps the messages of two workers from mixing.
                const std::lock_guard<std::mutex> lock(reporting);
                reportError(error);
            }
        }
    };
    // More threads than jobs would find nothing to do.
    const size_t threads = std::min(jobs.size(), static_cast<size_t>(workers));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works as well; with one worker no thread is started
    // at all.
    for (size_t i = 1; i < threads; ++i)
        pool.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so all must end before it returns, and
    // before the outcome is read.
    for (std::thread& thread : pool)
        thread.join();
    return allDone;
}

std::string lowerCase(std::string text)
{
    // Taken as unsigned char because tolower is undefined for negative values, which a plain char
    // can hold in names outside ASCII.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<OutputKind> kindNamed(const std::string& name)
{
    const std::string lower = lowerCase(name);
    if (lower == "png")
        return OutputKind::Png;
    if (lower == "svg")
        return OutputKind::Svg;
    if (lower == "pdf")
        return OutputKind::Pdf;
    return std::nullopt;
}

const char* extensionOf(OutputKind kind)
{
    return kind == OutputKind::Png ? ".png" : kind == OutputKind::Svg ? ".svg" : ".pdf";
}

// The jobs of the command line, or a usage error in `error`.
std::optional<std::vector<Job>> plannedJobs(const Arguments& arguments, std::string& error)
{
    const auto single = arguments.value("-o");
    const auto folder = arguments.value("--outdir");
    const auto format = arguments.value("--format");
    if (arguments.positional.empty()) {
        error = "expects at least one FILE";
        return std::nullopt;
    }
    // Equal means both or neither were given; both cases are refused.
    if (single.has_value() == folder.has_value()) {
        error = "expects either -o OUT or --outdir DIR";
        return std::nullopt;
    }
    if (single) {
        if (arguments.positional.size() != 1) {
            error = "-o takes one FILE; use --outdir DIR for several";
            return std::nullopt;
        }
        if (format) {
            error = "--format goes with --outdir; with -o the extension of OUT tells the type";
            return std::nullopt;
        }
        const std::string extension = std::filesystem::path(*single).extension().string();
        // The empty case is tested first because substr(1), which drops the dot, throws on an
        // empty string. A file named just ".png" has no extension for std::filesystem and is
        // refused.
        const auto kind = extension.empty() ? std::nullopt : kindNamed(extension.substr(1));
        if (!kind) {
            error = "cannot tell the type of " + *single + ": name it .png, .svg or .pdf";
            return std::nullopt;
        }
        return std::vector<Job>{{arguments.positional.front(), *single, *kind}};
    }

    const auto kind = kindNamed(format.value_or("png"));
    if (!kind) {
        // The format can be read here without a check: had the option been absent, the default
        // "png" would have been recognised.
        error = "--format takes png, svg or pdf, not '" + *format + "'";
        return std::nullopt;
    }
    std::vector<Job> jobs;
    std::map<std::string, std::string> inputOf;
    for (const std::string& input : arguments.positional) {
        // Only the last extension goes, and the new one is appended as text: a.b.cgm becomes
        // a.b.png, where replacing the extension of a.b would lose the b.
        const std::filesystem::path name = std::filesystem::path(input).stem();
        const std::string output = (std::filesystem::path(*folder) / name).string() + extensionOf(*kind);
        // One/x.cgm and two/x.cgm both lead to DIR/x.png, and so does a file listed twice. Since
        // emplace keeps the earlier entry, the message can name both inputs. No job has run at
        // this point.
        if (const auto [place, added] = inputOf.emplace(output, input); !added) {
            error = place->second + " and " + input + " would both write " + output;
            return std::nullopt;
        }
        jobs.push_back({input, output, *kind});
    }
    return jobs;
}

// The box and mode of the command line. A side left open starts equal to the
// other one, and the default mode then works it out from the picture.
std::optional<Sizing> requestedSizing(const Arguments& arguments, std::string& error)
{
    const bool hasWidth = arguments.has("--width"), hasHeight = arguments.has("--height");
    int32_t fallbackMode = MODE_FIT;
    if (hasWidth && !hasHeight)
        fallbackMode = MODE_KEEP_WIDTH;
    else if (hasHeight && !hasWidth)
        fallbackMode = MODE_KEEP_HEIGHT;
    const auto width = integerOption(arguments, "--width", DEFAULT_SIDE, 1, MAX_SIDE, error);
    const auto height = integerOption(arguments, "--height", DEFAULT_SIDE, 1, MAX_SIDE, error);
    // The mode is not limited to 1 to 4 here; any integer passes on to the code that does the
    // sizing.
    const auto mode = integerOption(arguments, "--mode", fallbackMode, INT_MIN, INT_MAX, error);
    if (!width || !height || !mode)
        return std::nullopt;
    Sizing sizing{*width, *height, *mode};
    // With --width 400 alone the request becomes 400 x 400 in mode 3. With an added --mode 2 the
    // picture is fitted into a square of 400, not into 400 x 800.
    if (hasWidth && !hasHeight)
        sizing.height = sizing.width;
    else if (hasHeight && !hasWidth)
        sizing.width = sizing.height;
    return sizing;
}

}  // namespace

int runRender(int argc, char** argv)
{
    const ArgumentSpec spec{
        {"-o", "--outdir", "--format", "--width", "--height", "--mode", "-j", "--threads", "--config"}, {}};
    std::string error;
    // Parsing starts at index 2, after the program and command names.
    const auto arguments = parseArguments(argc, argv, 2, spec, error);
    if (!arguments)
        return usageError("render", error);
    if (arguments->help) {
        std::printf(RENDER_HELP, configHelp(16).c_str());
        return EXIT_OK;
    }
    const auto sizing = requestedSizing(*arguments, error);
    if (!sizing)
        return usageError("render", error);
    const auto workers = integerOption(*arguments, "-j", 1, 1, MAX_JOBS, error);
    if (!workers)
        return usageError("render", error);
    // The fallback 0 lies below the least value accepted, so it can stand for "not given" further
    // down.
    const auto threads = integerOption(*arguments, "--threads", 0, 1, MAX_THREADS, error);
    if (!threads)
        return usageError("render", error);
    const auto jobs = plannedJobs(*arguments, error);
    if (!jobs)
        return usageError("render", error);
    const int cores = kernel::coresAvailable();
    // Counts the files really rendered together: -j 8 with three files is 3. The lower bound of 1
    // keeps the division below from dividing by zero.
    const int filesAtATime = std::max(1, std::min(*workers, static_cast<int>(jobs->size())));
    // With 16 cores and three files at a time each PNG gets 16 / 3 = 5 threads; with more files
    // than cores the quotient 0 is raised to 1. A number given by the user applies to each file
    // undivided. Set before the workers start, which then only read it.
    pngThreads = *threads > 0 ? *threads : std::clamp(cores / filesAtATime, 1, MAX_THREADS);
    kernel::setRenderThreads(pngThreads);

    // Comes after all usage checks above, so that a mistyped command line creates no folder. A
    // folder that already exists is no error.
    if (const auto folder = arguments->value("--outdir")) {
        std::error_code problem;
        std::filesystem::create_directories(*folder, problem);
        if (problem) {
            reportError("render: cannot create " + *folder + ": " + problem.message());
            return EXIT_FAILED;
        }
    }
    const auto config = applyConfigOption(*arguments, error);  // in force before any worker starts
    if (!config) {
        reportError(error);
        return EXIT_FAILED;
    }
    creationMask();  // read once, before any worker starts
    // One failed file makes the whole run fail, though the outputs that succeeded stay in place.
    return renderAll(*jobs, *sizing, *workers) ? EXIT_OK : EXIT_FAILED;
}

}  // namespace cgmtool
