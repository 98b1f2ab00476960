// cgmtool elements: walks a metafile with the module's own element stream and
// lists every element up to END METAFILE with its offset, name, length and
// parameters, then sums up what the filter makes of the file.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cgm/element_header.h"
#include "cgm/elements.h"
#include "cgm/input.h"
#include "cgm/stream.h"
#include "host/raster_kernel.h"
#include "host/results.h"
#include "tools/arguments.h"
#include "tools/commands.h"
#include "tools/element_listing.h"
#include "tools/json_writer.h"
#include "tools/result_text.h"
#include "tools/text_format.h"

namespace cgmtool {

namespace {

// Control enters at runElements, which opens the file, then hands it to walkElements to read one
// element at a time. Each element is decoded into fields, judged by the FilterModel and passed to
// the Listing before the next read, because its parameter bytes are only borrowed from the stream.
// The Listing turns the same fields and verdicts into text or JSON through two visitors. What the
// walk learns is kept in Walk and FilterModel, from which the summary, the error line and the exit
// status are all drawn. FileProbe reads the file separately, to give its size and to word a failed
// read.
constexpr const char* ELEMENTS_HELP =
    "Usage: cgmtool elements FILE [--json]\n\n"
    "Lists the elements of FILE up to END METAFILE as the filter's reader reads\n"
    "them, one step per element: the byte offset, class and id, name, parameter\n"
    "length (partitions joined), the parameters, and the reader's verdict:\n"
    "drawn or applied, ignored and why, skipped, or the stop. A gzip-compressed\n"
    "FILE is inflated as the filter inflates it: the offsets are then those of\n"
    "the inflated bytes.\n\n"
    "Parameters are decoded in the precisions the file declares: points, VDC\n"
    "values, indices, reals and enumerations with their ISO 8632-1 names, point\n"
    "lists, strings, the headers of cell arrays and the elements a METAFILE\n"
    "DEFAULTS REPLACEMENT holds; colours and sizes as the reader reads them in\n"
    "the colour selection mode, colour value extent and specification modes (an\n"
    "index and its table colour, or a colour and its raw components; a size in\n"
    "VDC, as a factor, a fraction or in mm). An element whose parameters do not\n"
    "fit its layout, and one without a decoder, is shown as its bytes.\n\n"
    "A closing summary counts the elements the filter draws or applies, those it\n"
    "reads and ignores, and those it skips, says what the way it reads the file\n"
    "does to the picture, and names the element at which the filter fails, if any.\n\n"
    "Exit status: 0 when the filter reads the file to its end, 1 when the file\n"
    "cannot be read to END METAFILE or the filter would fail on it (one line on\n"
    "standard error names the element and the result code), 2 for a usage error.\n\n"
    "Options:\n"
    "  --json      print the same as JSON, each of the reader's faults by its name\n"
    "              (\"fault\": \"RectangleNotTwoPoints\") beside its message\n"
    "  -h, --help  show this help\n";

// Applies to the text listing alone: the JSON writer passes the full byte count as its limit.
constexpr int32_t HEX_PREVIEW = 16;  // parameter bytes shown in the text listing
// Also limits number lists and colour tables. The count printed in front is the full one, so 9
// points give "9 points:", eight of them and " ...".
constexpr size_t POINT_PREVIEW = 8;  // points shown in the text listing

// Element ids repeat from class to class, so class and id are compared together.
bool isEndMetafile(const CgmStream& stream)
{
    return CgmElementCode{stream.elementClass, stream.elementId} == CGM_END_METAFILE;
}

// Reads bytes of the file beside the stream, through an input of its own
// like the stream's (inflated when the file is gzip-compressed, the offsets
// then those of the inflated bytes), to tell the header forms apart and to
// say where a read failed. Never reads past the end of the file.
class FileProbe {
public:
    // The size is measured once, here, and readAt() relies on it from then on. For a
    // gzip-compressed file this inflates the data once before the walk begins.
    explicit FileProbe(const std::string& path) : path_(path) { size_ = measure(); }

    // Empty when the size could not be found out; callers then leave the size out instead of
    // showing 0.
    std::optional<int64_t> size() const { return size_; }

    // Gives all `count` bytes or false, never a partial result. Each call opens the file again and
    // passes over everything before `offset`, so it costs more the further in it reads; it is used
    // only to explain a failed read.
    bool readAt(int64_t offset, uint8_t* bytes, int32_t count)
    {
        // With a size of 10, two bytes at offset 8 are allowed (10 > 10 is false) and two at
        // offset 9 are refused (11 > 10). An unknown size refuses every read, and is tested first
        // so that *size_ is not used when empty.
        if (!size_ || offset < 0 || offset + count > *size_)
            return false;
        Reading reading(path_);
        return reading.passOver(offset) && reading.read(bytes, count) == count;
    }

    // Header and length words are stored with the high byte first: 0x12 then 0x34 gives 0x1234,
    // whatever the byte order of the machine.
    std::optional<uint16_t> wordAt(int64_t offset)
    {
        uint8_t bytes[2];
        if (!readAt(offset, bytes, 2))
            return std::nullopt;
        return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    }

private:
    // The buffer size for measuring, and the most that passOver() reads before it turns to
    // skipping.
    static constexpr int32_t CHUNK = 64 * 1024;

    // The file opened afresh, read from its start.
    class Reading {
    public:
        // A failed open is not reported here: the negative handle stays in file_, and read()
        // answers -1 for it.
        explicit Reading(const std::string& path) : file_(rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ))
        {
        }
        ~Reading()
        {
            // Runs even when the open failed; input_ is value-initialised, so its state is defined
            // although nothing was read. The input goes before the file it reads from.
            cgmInputRelease(&input_);
            if (file_ >= 0)
                rkClose(file_);
        }
        // A copy would release the same input and close the same handle a second time.
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

        int32_t read(uint8_t* bytes, int32_t count)
        {
            // -1 differs from any byte count a caller asks for, so a file that did not open shows
            // up as a failed read.
            return file_ >= 0 ? cgmInputRead(&input_, file_, bytes, count) : -1;
        }

        // Reads the first bytes (the input's form is told by reading), then passes over the rest.
        bool passOver(int64_t count)
        {
            std::vector<uint8_t> chunk(CHUNK);
            // For a count of 200000, the first 65536 bytes are read and the remaining 134464
            // skipped. A count of 64 KB or less is read whole, and the loop below does not run.
            const int32_t first = static_cast<int32_t>(std::min<int64_t>(count, CHUNK));
            // A short read means the data ends before the wanted offset, so the position cannot be
            // reached.
            if (first > 0 && read(chunk.data(), first) != first)
                return false;
            // The offset is 64-bit but a skip takes a 32-bit count, so a long distance is covered
            // in steps of at most INT32_MAX.
            for (int64_t left = count - first; left > 0;) {
                const int32_t step = static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX));
                if (!cgmInputSkip(&input_, file_, step))
                    return false;
                left -= step;
            }
            return true;
        }

        // Meaningful only after a first read, since reading is what tells the form; measure()
        // therefore asks after its first chunk.
        bool inflated() const { return input_.form == CgmInputForm::Gzip; }

    private:
        int32_t file_;
        CgmInput input_{};
    };

    // The bytes the stream can read: the file's size, or what it inflates to
    // (up to a fault of its gzip data).
    std::optional<int64_t> measure() const
    {
        Reading reading(path_);
        std::vector<uint8_t> chunk(CHUNK);
        // Counts what the input delivers. For gzip data this is the only way to the inflated size,
        // so the loop runs until a read gives 0 or a negative result; bytes inflated before a
        // fault still count.
        int64_t total = 0;
        for (int32_t got = reading.read(chunk.data(), CHUNK); got > 0;
             got = reading.read(chunk.data(), CHUNK)) {
            total += got;
            // One chunk is enough to learn that the file is not compressed; its size then comes
            // from the file system without reading the rest.
            if (!reading.inflated())
                break;
        }
        if (reading.inflated())
            return total;
        // The error_code form of file_size reports a failure without throwing, so a path that has
        // no size gives an empty optional.
        std::error_code error;
        const auto size = std::filesystem::file_size(path_, error);
        return error ? std::nullopt : std::optional<int64_t>(static_cast<int64_t>(size));
    }

    std::string path_;
    std::optional<int64_t> size_;
};

// Where the element stream gave up, in words.
struct ReadFailure {
    // Counted from 1, like RawElement::index. This element is not in the listing; it appears only
    // in the failure row.
    int32_t index;  // the element that could not be read
    int64_t offset;
    // The result code shown in parentheses after the reason, and the filter's result when the
    // reader had not stopped earlier.
    int32_t result;
    CgmFault
        fault;  // the reader's, where the reader read the element; after it stopped, a gzip fault or None
    std::string reason;
};

std::string elementAt(int32_t index, int64_t offset, int32_t elementClass, int32_t elementId)
{
    // Gives, for example, "LINE TYPE (element 12, offset 340)". The name is made a std::string
    // first because two C strings cannot be joined with +.
    return std::string(cgmElementName(elementClass, elementId)) + " (element " + std::to_string(index) +
           ", offset " + std::to_string(offset) + ")";
}

// `result` is the element stream's (cgm/stream.h), `fault` the reader's when it read the element.
std::string describeReadFailure(FileProbe& probe, const CgmStream& stream, int32_t index, int64_t offset,
                                int32_t result, CgmFault fault)
{
    // Tested first because a gzip fault explains the failure by itself; the header and size checks
    // below could only describe where the inflated bytes run out.
    if (cgmInputFault(stream.input) != CgmInputFault::None)
        return "element " + std::to_string(index) + " at offset " + std::to_string(offset) +
               " of the inflated data: " + cgmFaultInfo(fault).message;
    const auto size = probe.size();
    const auto header = probe.wordAt(offset);
    // No complete header word at the offset leaves three cases: the size is unknown, the data
    // ended exactly at an element boundary, or a single byte is left. With a size of 101, offset
    // 101 is the second case and offset 100 the third.
    if (!header) {
        if (!size)
            return "the file cannot be read beyond offset " + std::to_string(offset);
        // The first element starts at offset 0, so for index 1 this holds only when the size is 0.
        if (offset >= *size)
            return index == 1 ? "the file is empty"
                              : "the file ends at offset " + std::to_string(offset) + " without END METAFILE";
        return "the file ends inside the header of element " + std::to_string(index) + " at offset " +
               std::to_string(offset);
    }
    // Not const: for the long form, the length word read below completes the length and the
    // continuation flag.
    CgmElementHeader decoded = cgmDecodeHeaderWord(*header);
    const std::string what = elementAt(index, offset, decoded.code.elementClass, decoded.code.elementId);
    // Becomes the offset of the first parameter byte: past the 2-byte header word, and past 2 more
    // bytes in the long form. An element at 100 has its parameters at 102 or at 104.
    int64_t start = offset + 2;
    if (decoded.longForm) {
        const auto word = probe.wordAt(offset + 2);
        if (!word)
            return "the file ends inside the long-form length of " + what;
        cgmDecodeLengthWord(*word, &decoded);
        // Here the decoded length is that of the first partition alone, so the comparison of
        // announced and present bytes further down would mislead. A read error means the data ran
        // out; other results are told by the reader's fault, or by general words when it has no
        // message.
        if (decoded.continued) {
            if (result == FLT_ERR_READ)
                return "the file ends inside " + what + ", among its partitions";
            const char* message = cgmFaultInfo(fault).message;
            return what + ": " + (message != nullptr ? message : "its partitions cannot be read");
        }
        start += 2;
    }
    const std::string length = std::to_string(decoded.length);
    // Must come before the byte count below: when memory ran out, the parameter bytes may all be
    // present and "the file ends" would be untrue.
    if (result == FLT_ERR_NOMEM)
        return "no memory for the " + length + " parameter bytes of " + what;
    // For a long-form element at offset 100 that announces 50 bytes in a file of 110, start is
    // 104, and the message says 50 announced, 6 present.
    const int64_t present = size ? std::max<int64_t>(0, *size - start) : 0;
    return "the file ends inside " + what + ": " + length + " parameter bytes announced, " +
           std::to_string(present) + " present";
}

// Text listing.

std::string keyWords(const std::string& key)
{
    // "startVector" becomes "start vector". Each capital opens a word of its own, so a run of
    // capitals would be split into single letters.
    std::string out;
    for (const char c : key) {
        if (c >= 'A' && c <= 'Z') {
            out += ' ';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

// Shared by single points, point lists and flagged points, so that coordinates look the same in
// all of them.
std::string formatPointValue(const PointValue& point)
{
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of "(" + a temporary.
    std::string text = "(";
    text += formatNumber(point.x);
    text += ", ";
    text += formatNumber(point.y);
    return text += ")";
}

std::string formatTuple(const TupleValue& tuple)
{
    // An empty tuple gives "()", and the values 1 and 2 give "(1, 2)".
    std::string out = "(";
    for (size_t i = 0; i < tuple.values.size(); ++i)
        out += (i > 0 ? ", " : "") + std::to_string(tuple.values[i]);
    return out + ")";
}

// Used by the text and the JSON listing alike, so a colour is spelled the same way in both.
std::string rgbText(PackedRgb rgb)
{
    return formatRgb(redOf(rgb), greenOf(rgb), blueOf(rgb));
}

// "index 5 = #ff0000", "#ff0000 (raw 65535, 0, 0)".
std::string formatColour(const ColourValue& colour)
{
    // For an indexed colour `raw` is not looked at, since it is filled only for direct colours;
    // `rgb` is valid for both kinds.
    if (colour.indexed)
        return "index " + std::to_string(colour.index) + " = " + rgbText(colour.rgb);
    return rgbText(colour.rgb) + " (raw " + std::to_string(colour.raw[0]) + ", " +
           std::to_string(colour.raw[1]) + ", " + std::to_string(colour.raw[2]) + ")";
}

// "2.5 VDC", "factor 1.5", "fraction 0.01", "0.35 mm".
std::string formatSize(const SizeValue& size)
{
    // Narrowed to float, as the JSON writer does too, so both listings show the same digits.
    const std::string value = formatNumber(static_cast<float>(size.value));
    switch (size.mode) {
        case CGM_WIDTH_ABSOLUTE:
            return value + " VDC";
        case CGM_WIDTH_SCALED:
            return "factor " + value;
        case CGM_WIDTH_FRACTIONAL:
            return "fraction " + value;
        // Takes millimetres and also any mode that is none of the three above.
        default:
            return value + " mm";
    }
}

// Declared early because the two call each other: formatFields visits each value with
// TextFormatter, whose overload for inner elements calls formatFields again.
std::string formatFields(const std::vector<Field>& fields);

// Needs an overload for each alternative of FieldValue; std::visit does not compile when one is
// missing. JsonFieldWriter is its counterpart and has to grow with it.
struct TextFormatter {
    std::string operator()(const IntegerValue& v) const
    {
        // A value of 2 meaning "dash" gives "2 (dash)"; without a meaning it is just "2".
        return std::to_string(v.value) + (v.meaning ? std::string(" (") + v.meaning + ")" : "");
    }
    std::string operator()(const NumberValue& v) const { return formatNumber(v.value); }
    // "5 values: 0 0 1 1 2".
    std::string operator()(const NumbersValue& v) const
    {
        // The count is of the whole list, and an empty list gives "0 values" with no colon, as the
        // loop adds the separator along with the first value.
        std::string out = std::to_string(v.values.size()) + (v.values.size() == 1 ? " value" : " values");
        for (size_t i = 0; i < v.values.size() && i < POINT_PREVIEW; ++i)
            out += (i == 0 ? ": " : " ") + formatNumber(v.values[i]);
        if (v.values.size() > POINT_PREVIEW)
            out += " ...";
        return out;
    }
    std::string operator()(const PointValue& v) const { return formatPointValue(v); }
    std::string operator()(const PointsValue& v) const
    {
        std::string out = std::to_string(v.points.size()) + (v.points.size() == 1 ? " point" : " points");
        for (size_t i = 0; i < v.points.size() && i < POINT_PREVIEW; ++i)
            out += (i == 0 ? ": " : " ") + formatPointValue(v.points[i]);
        if (v.points.size() > POINT_PREVIEW)
            out += " ...";
        return out;
    }
    // "3 points: (0, 0) visible, (10, 0) visible, (10, 10) close visible".
    std::string operator()(const FlaggedPointsValue& v) const
    {
        std::string out = std::to_string(v.points.size()) + (v.points.size() == 1 ? " point" : " points");
        for (size_t i = 0; i < v.points.size() && i < POINT_PREVIEW; ++i) {
            // The two vectors run in parallel: `flags` must have at least as many entries as
            // `points`, as nothing is checked here.
            const IntegerValue& flag = v.flags[i];
            // A flag without a name still appears, by its number: a value of 7 gives "flag 7".
            out += (i == 0 ? ": " : ", ") + formatPointValue(v.points[i]) + " " +
                   (flag.meaning != nullptr ? flag.meaning : "flag " + std::to_string(flag.value));
        }
        if (v.points.size() > POINT_PREVIEW)
            out += " ...";
        return out;
    }
    std::string operator()(const TextValue& v) const
    {
        // The two kinds of bytes need different quoting: decoded text is UTF-8, while the rest is
        // in whatever encoding the file uses.
        return v.unicode ? quoteUtf8(v.bytes) : quoteText(v.bytes);
    }
    std::string operator()(const ColourValue& v) const { return formatColour(v); }
    std::string operator()(const ColoursValue& v) const
    {
        // A table of two entries starting at 1 begins "2 colours from index 1: ", followed by each
        // colour as formatColour writes it.
        std::string out = std::to_string(v.colours.size()) +
                          (v.colours.size() == 1 ? " colour" : " colours") + " from index " +
                          std::to_string(v.first);
        for (size_t i = 0; i < v.colours.size() && i < POINT_PREVIEW; ++i)
            out += (i == 0 ? ": " : ", ") + formatColour(v.colours[i]);
        if (v.colours.size() > POINT_PREVIEW)
            out += " ...";
        return out;
    }
    std::string operator()(const SizeValue& v) const { return formatSize(v); }
    std::string operator()(const TupleValue& v) const { return formatTuple(v); }
    // "2 elements: LINE TYPE 2 (dash); CHARACTER HEIGHT 20".
    std::string operator()(const ElementsValue& v) const
    {
        std::string out =
            std::to_string(v.elements.size()) + (v.elements.size() == 1 ? " element" : " elements");
        // No preview limit here: each inner element is listed, though long point lists inside one
        // are still cut.
        for (size_t i = 0; i < v.elements.size(); ++i) {
            const InnerElement& inner = v.elements[i];
            const std::string fields = formatFields(inner.fields);
            // The elements are parted by "; " because their own fields are already joined with ",
            // ". An element without fields shows its name alone, with no space after it.
            out += (i == 0 ? ": " : "; ") + std::string(cgmElementName(inner.elementClass, inner.elementId)) +
                   (fields.empty() ? "" : " " + fields);
        }
        return out;
    }
    std::string operator()(const StringsValue& v) const
    {
        std::string out;
        for (const std::string& text : v.strings)
            out += (out.empty() ? "" : ", ") + quoteText(text);
        return out;
    }
    std::string operator()(const BytesValue& v) const
    {
        // The real size is passed beside the limit, so the formatter knows when it is showing only
        // part of the bytes.
        return formatHexBytes(v.bytes.data(), static_cast<int32_t>(v.bytes.size()), HEX_PREVIEW);
    }
};

std::string formatFields(const std::vector<Field>& fields)
{
    // Stays empty for an element without parameters; printElement relies on that when it places
    // the verdict.
    std::string out;
    for (const Field& field : fields) {
        if (!out.empty())
            out += ", ";
        // A point or element list says what it is itself; the others carry their key.
        const bool list = std::holds_alternative<PointsValue>(field.value) ||
                          std::holds_alternative<FlaggedPointsValue>(field.value) ||
                          std::holds_alternative<ElementsValue>(field.value);
        // An empty key marks the element's only value, and "bytes" the undecoded form, whose hex
        // speaks for itself. The JSON listing makes no such exception and writes a key for each
        // field.
        if (!field.key.empty() && !list && field.key != "bytes")
            out += keyWords(field.key) + " ";
        out += std::visit(TextFormatter{}, field.value);
    }
    return out;
}

std::string verdictMark(const Verdict& verdict)
{
    // Worked out before the switch because even a represented element can carry a reason; with
    // none it gets no mark, which keeps plain rows short.
    const std::string reason = verdictReason(verdict.fate, verdict.fault);
    switch (verdict.fate) {
        case Fate::Represented:
            return reason.empty() ? "" : "[" + reason + "]";
        case Fate::Ignored:
            return "[ignored: " + reason + "]";
        case Fate::Skipped:
            return "[skipped]";
        case Fate::Stops:
            return "[the filter stops here: " + reason + " (" + std::to_string(verdict.result) + ")]";
        case Fate::NotReached:
            return "[not read by the filter]";
    }
    // Reached only by a value outside the enumeration. Having no default lets the compiler warn
    // when a new Fate is not handled above.
    return "";
}

void printHeading(const std::string& path, const std::optional<int64_t>& size)
{
    std::printf("file: %s", path.c_str());
    if (size)
        std::printf(" (%lld bytes)", static_cast<long long>(*size));
    // The leading line break ends the "file:" line whether or not a size was printed. The column
    // widths must match the format in printElement, or the headings drift away from their columns.
    std::printf("\n%7s %8s %-8s %-32s %6s  %s\n", "element", "offset", "class/id", "name", "length",
                "parameters");
}

void printElement(const RawElement& element, const std::vector<Field>& fields, const Verdict& verdict)
{
    // Joined before printing so that the pair is padded as one 8-character column.
    const std::string classId =
        std::to_string(element.elementClass) + "/" + std::to_string(element.elementId);
    std::string line = formatFields(fields);
    // The mark shares the last column with the parameters, two spaces after them, or starts the
    // column when there are none.
    const std::string mark = verdictMark(verdict);
    if (!mark.empty())
        line += (line.empty() ? "" : "  ") + mark;
    // The widths are minimums: a longer name or offset pushes the rest of its row to the right and
    // is not cut.
    std::printf("%7d %8lld %-8s %-32s %6d  %s\n", element.index, static_cast<long long>(element.offset),
                classId.c_str(), cgmElementName(element.elementClass, element.elementId), element.length,
                line.c_str());
}

const char* fateHeading(Fate fate)
{
    switch (fate) {
        case Fate::Represented:
            return "Drawn or applied by the filter:";
        case Fate::Ignored:
            return "Read and ignored by the filter:";
        case Fate::Skipped:
            return "Skipped by the filter:";
        case Fate::Stops:
            return "Where the filter stops:";
        case Fate::NotReached:
            return "Not read by the filter, which stops before them:";
    }
    return "";
}

// Sets the order of the groups in both summaries. A fate left out of this list would have its
// groups dropped from them without notice.
constexpr Fate FATES[] = {Fate::Represented, Fate::Ignored, Fate::Skipped, Fate::Stops, Fate::NotReached};

// The outcome of a walk, for the summary and the exit status.
struct Walk {
    // Counts the elements read in full, END METAFILE included; one that could not be read is not
    // counted.
    int32_t elements = 0;
    std::optional<int64_t> endOffset;  // just past END METAFILE
    // When the walk is over, exactly one of `failure` and `endOffset` is set.
    std::optional<ReadFailure> failure;
    std::optional<int64_t> size;

    std::optional<int64_t> trailingBytes() const
    {
        // Without END METAFILE nothing counts as trailing, and without a size the number is
        // unknown; both are told apart from 0, which means that nothing follows. A size of 1000
        // and an end at 990 give 10.
        if (!endOffset || !size)
            return std::nullopt;
        return std::max<int64_t>(0, *size - *endOffset);
    }
};

// The first failure the filter meets, in words, with its result; none when it reads the file to its end.
std::optional<std::pair<int32_t, std::string>> filterFailure(const FilterModel& model, const Walk& walk)
{
    // Asked before walk.failure because the walk goes on after the reader stops and may fail again
    // further along; the stop is then the earlier of the two.
    if (const auto& stop = model.stop())
        return std::make_pair(stop->result,
                              "the filter stops at " +
                                  elementAt(stop->index, stop->offset, stop->elementClass, stop->elementId) +
                                  ": " + verdictReason(Fate::Stops, stop->fault));
    // Holds the case where the reader's own step could not read the element: walkElements returns
    // before the model records it, so the model knows of no stop.
    if (walk.failure)
        return std::make_pair(walk.failure->result, walk.failure->reason);
    return std::nullopt;
}

std::string resultLine(const FilterModel& model, const Walk& walk)
{
    const auto failure = filterFailure(model, walk);
    if (!failure)
        return "The filter reads this file to END METAFILE (1).";
    std::string line = failure->second + " (" + std::to_string(failure->first) + ").";
    // The reasons start in lower case so they can follow "path: " in the error line; here one
    // opens a sentence. The cast to unsigned char is needed because toupper is undefined for
    // negative char values.
    line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    return line;
}

// The model's effects, and what the bytes after END METAFILE mean for the picture.
std::vector<std::string> pictureEffects(const FilterModel& model, const Walk& walk)
{
    // A copy, so the line added below does not become part of the model, and both listings can
    // call this function.
    std::vector<std::string> effects = model.effects();
    const auto trailing = walk.trailingBytes();
    // Left out once the reader has stopped: the filter then did not get as far as END METAFILE, so
    // these bytes have no bearing on the picture.
    if (trailing && *trailing > 0 && !model.stopped())
        effects.push_back(std::to_string(*trailing) +
                          (*trailing == 1 ? " byte after END METAFILE is" : " bytes after END METAFILE are") +
                          " not read: the picture holds only what comes before it");
    return effects;
}

std::string trailingWords(int64_t bytes)
{
    // 0 gives "nothing follows it", 1 "1 byte follows it and is not read", 5 "5 bytes follow it
    // and are not read".
    return bytes == 0
               ? "nothing follows it"
               : std::to_string(bytes) +
                     (bytes == 1 ? " byte follows it and is" : " bytes follow it and are") + " not read";
}

void printSummary(const FilterModel& model, const Walk& walk)
{
    // Uses the listing's first three column widths, with the class column blank, so the failure
    // reads as the table's last row.
    if (walk.failure)
        std::printf("%7d %8lld %-8s %s (%d)\n", walk.failure->index,
                    static_cast<long long>(walk.failure->offset), "", walk.failure->reason.c_str(),
                    walk.failure->result);
    if (walk.endOffset) {
        std::printf("END METAFILE ends the metafile at offset %lld", static_cast<long long>(*walk.endOffset));
        // With the size unknown, the sentence gives the end offset alone.
        if (const auto trailing = walk.trailingBytes())
            std::printf("; %s", trailingWords(*trailing).c_str());
        std::printf(".\n");
    }

    std::printf("\nSummary: %d elements of %zu kinds\n", walk.elements, model.kinds().size());
    for (const Fate fate : FATES) {
        // The heading is held back until a group of this fate turns up, so fates without groups
        // leave no empty heading.
        bool headed = false;
        for (const auto& [group, count] : model.groups()) {
            if (group.fate != fate)
                continue;
            if (!headed)
                std::printf("  %s\n", fateHeading(fate));
            headed = true;
            std::printf("    %s\n", describeGroup(group, count).c_str());
        }
    }
    const std::vector<std::string> effects = pictureEffects(model, walk);
    if (!effects.empty()) {
        std::printf("  What this does to the picture:\n");
        for (const std::string& effect : effects)
            std::printf("    - %s\n", effect.c_str());
    }
    // The closing verdict comes from filterFailure, as do the error line and the exit status, so
    // the three cannot disagree.
    std::printf("  %s\n", resultLine(model, walk).c_str());
}

// JSON listing.

void writeParams(JsonWriter& json, const std::vector<Field>& fields);

struct JsonFieldWriter {
    // A reference, so the const call operators can still write through it. The visitor is made
    // afresh for each field and must not outlive the writer.
    JsonWriter& json;

    void operator()(const IntegerValue& v) const
    {
        // A program that reads the JSON meets two shapes: a bare number such as 2, or {"value": 2,
        // "meaning": "dash"} when the number has a name.
        if (v.meaning == nullptr) {
            json.value(v.value);
            return;
        }
        json.beginObject(true);
        json.field("value", v.value);
        json.field("meaning", v.meaning);
        json.endObject();
    }
    // A named function, so the list writers can call it for their points as well.
    void point(const PointValue& v) const
    {
        json.beginArray(true);
        json.value(v.x);
        json.value(v.y);
        json.endArray();
    }
    void operator()(const NumberValue& v) const { json.value(v.value); }
    void operator()(const PointValue& v) const { point(v); }
    void operator()(const PointsValue& v) const
    {
        // Lists are written whole here; the preview limits belong to the text listing.
        json.beginArray(true);
        for (const PointValue& p : v.points)
            point(p);
        json.endArray();
    }
    // [{"point": [0, 0], "edgeOut": {"value": 1, "meaning": "visible"}}, ...].
    void operator()(const FlaggedPointsValue& v) const
    {
        // As in the text listing, `flags` must have an entry for each point.
        json.beginArray(true);
        for (size_t i = 0; i < v.points.size(); ++i) {
            json.beginObject(true);
            json.key("point");
            point(v.points[i]);
            json.key("edgeOut");
            (*this)(v.flags[i]);
            json.endObject();
        }
        json.endArray();
    }
    void operator()(const TextValue& v) const
    {
        // Utf8Text selects another overload of value() for text already decoded; the plain string
        // passes on bytes still in the file's encoding.
        if (v.unicode)
            json.value(Utf8Text{v.bytes});
        else
            json.value(v.bytes);
    }
    // {"index": 5, "rgb": "#ff0000"} or {"rgb": "#ff0000", "raw": [65535, 0, 0]}.
    void operator()(const ColourValue& v) const
    {
        json.beginObject(true);
        if (v.indexed)
            json.field("index", v.index);
        json.field("rgb", rgbText(v.rgb));
        // An entry has either "index" or "raw", and "rgb" in both cases.
        if (!v.indexed) {
            json.key("raw");
            json.beginArray(true);
            for (const uint32_t component : v.raw)
                json.value(component);
            json.endArray();
        }
        json.endObject();
    }
    void operator()(const ColoursValue& v) const
    {
        json.beginObject(true);
        json.field("first", v.first);
        json.key("colours");
        json.beginArray(true);
        for (const ColourValue& colour : v.colours)
            (*this)(colour);
        json.endArray();
        json.endObject();
    }
    void operator()(const SizeValue& v) const
    {
        json.beginObject(true);
        // A mode without a name must not reach the writer as a null pointer.
        json.field("mode", v.modeName != nullptr ? v.modeName : "unknown");
        json.field("value", static_cast<float>(v.value));
        json.endObject();
    }
    void operator()(const TupleValue& v) const
    {
        json.beginArray(true);
        for (const int64_t value : v.values)
            json.value(value);
        json.endArray();
    }
    void operator()(const NumbersValue& v) const
    {
        json.beginArray(true);
        for (const float value : v.values)
            json.value(value);
        json.endArray();
    }
    // [{"class": 5, "id": 2, "name": "LINE TYPE", "params": {...}}, ...].
    void operator()(const ElementsValue& v) const
    {
        json.beginArray(true);
        for (const InnerElement& inner : v.elements) {
            json.beginObject(true);
            json.field("class", inner.elementClass);
            json.field("id", inner.elementId);
            json.field("name", cgmElementName(inner.elementClass, inner.elementId));
            json.key("params");
            // Calls back into writeParams, so inner elements have the same "params" layout as
            // outer ones.
            writeParams(json, inner.fields);
            json.endObject();
        }
        json.endArray();
    }
    void operator()(const StringsValue& v) const
    {
        json.beginArray(true);
        for (const std::string& text : v.strings)
            json.value(text);
        json.endArray();
    }
    void operator()(const BytesValue& v) const
    {
        // The size is given as the limit too, so no byte is left out.
        json.value(formatHexBytes(v.bytes.data(), static_cast<int32_t>(v.bytes.size()),
                                  static_cast<int32_t>(v.bytes.size())));
    }
};

const char* fateWord(Fate fate)
{
    // These words are the values of "filter" in the JSON, for elements and groups alike; changing
    // one changes the output format.
    switch (fate) {
        case Fate::Represented:
            return "represented";
        case Fate::Ignored:
            return "ignored";
        case Fate::Skipped:
            return "skipped";
        case Fate::Stops:
            return "stops";
        case Fate::NotReached:
            return "not reached";
    }
    return "";
}

void writeParams(JsonWriter& json, const std::vector<Field>& fields)
{
    // An element without parameters gives an empty object, so "params" is there for each element.
    json.beginObject(true);
    for (const Field& field : fields) {
        // The field list marks an element's only value with an empty key, which JSON readers could
        // hardly use, so it is written as "value".
        json.key(field.key.empty() ? "value" : field.key);
        std::visit(JsonFieldWriter{json}, field.value);
    }
    json.endObject();
}

// "fault": the table's name of the reader's fault, where there is one.
void writeFault(JsonWriter& json, CgmFault fault)
{
    // The table has no name where there is no fault; the key is then left out and not written as
    // null.
    if (const char* name = cgmFaultInfo(fault).name)
        json.field("fault", name);
}

void writeElement(JsonWriter& json, const RawElement& element, const std::vector<Field>& fields,
                  const Verdict& verdict)
{
    json.beginObject(true);
    json.field("index", element.index);
    json.field("offset", static_cast<int64_t>(element.offset));
    json.field("class", element.elementClass);
    json.field("id", element.elementId);
    json.field("name", cgmElementName(element.elementClass, element.elementId));
    json.field("length", element.length);
    json.field("longForm", element.longForm);
    // A key must be followed directly by its value, here the object that writeParams writes.
    json.key("params");
    writeParams(json, fields);
    json.field("filter", fateWord(verdict.fate));
    writeFault(json, verdict.fault);
    // Present only when there is something to say, while "result" below is written only for the
    // element that stops the filter.
    if (const std::string reason = verdictReason(verdict.fate, verdict.fault); !reason.empty())
        json.field("note", reason);
    if (verdict.fate == Fate::Stops)
        json.field("result", verdict.result);
    json.endObject();
}

void writeSummary(JsonWriter& json, const FilterModel& model, const Walk& walk)
{
    // Closes the array that Listing::begin opened, so it has to come before any other key is
    // written.
    json.endArray();  // the elements
    if (walk.endOffset) {
        json.key("endMetafile");
        json.beginObject(true);
        json.field("end", static_cast<int64_t>(*walk.endOffset));
        if (const auto trailing = walk.trailingBytes())
            json.field("trailingBytes", static_cast<int64_t>(*trailing));
        json.endObject();
    } else {
        // Written as null so the key is there in each document; "readFailure" below is handled the
        // same way.
        json.nullField("endMetafile");
    }
    if (walk.failure) {
        json.key("readFailure");
        json.beginObject(true);
        json.field("element", walk.failure->index);
        json.field("offset", static_cast<int64_t>(walk.failure->offset));
        json.field("result", walk.failure->result);
        writeFault(json, walk.failure->fault);
        json.field("message", walk.failure->reason);
        json.endObject();
    } else {
        json.nullField("readFailure");
    }

    json.key("summary");
    json.beginObject();
    json.field("elements", walk.elements);
    json.key("kinds");
    json.beginArray();
    for (const auto& [kind, count] : model.kinds()) {
        json.beginObject(true);
        json.field("class", kind.first);
        json.field("id", kind.second);
        json.field("name", cgmElementName(kind.first, kind.second));
        json.field("count", static_cast<int64_t>(count));
        json.endObject();
    }
    json.endArray();
    json.key("groups");
    json.beginArray();
    // One pass over the groups per fate puts them in the order of the text summary.
    for (const Fate fate : FATES) {
        for (const auto& [group, count] : model.groups()) {
            if (group.fate != fate)
                continue;
            json.beginObject(true);
            json.field("filter", fateWord(fate));
            json.field("class", group.elementClass);
            json.field("id", group.elementId);
            json.field("name", cgmElementName(group.elementClass, group.elementId));
            json.field("count", static_cast<int64_t>(count));
            writeFault(json, group.fault);
            json.field("words", describeGroup(group, count));
            json.endObject();
        }
    }
    json.endArray();
    json.key("effects");
    json.beginArray();
    for (const std::string& effect : pictureEffects(model, walk))
        json.value(effect);
    json.endArray();

    json.key("filter");
    json.beginObject(true);
    const auto failure = filterFailure(model, walk);
    json.field("result", failure ? failure->first : FLT_SUCCESS);
    // Follows the order of filterFailure, the reader's stop before the walk's failure, so that
    // element, offset and fault belong to the result written above. When the filter succeeds, all
    // three are left out.
    if (const auto& stop = model.stop()) {
        json.field("element", stop->index);
        json.field("offset", static_cast<int64_t>(stop->offset));
        writeFault(json, stop->fault);
    } else if (walk.failure) {
        json.field("element", walk.failure->index);
        json.field("offset", static_cast<int64_t>(walk.failure->offset));
        writeFault(json, walk.failure->fault);
    }
    json.field("message", resultLine(model, walk));
    json.endObject();
    // The outermost object is still open after this; Listing::end closes it.
    json.endObject();  // summary
}

// Output to standard output, as text or JSON, element by element.
class Listing {
public:
    Listing(bool json, const std::string& path) : jsonMode_(json), json_(buffer_), path_(path) {}

    // The calls must come in the order begin, element for each element, end. In JSON, begin leaves
    // an object and its "elements" array open for the other two.
    void begin(const std::optional<int64_t>& size)
    {
        if (!jsonMode_) {
            printHeading(path_, size);
            return;
        }
        json_.beginObject();
        json_.field("file", path_);
        if (size)
            json_.field("size", static_cast<int64_t>(*size));
        json_.key("elements");
        json_.beginArray();
    }

    void element(const RawElement& element, const std::vector<Field>& fields, const Verdict& verdict)
    {
        if (jsonMode_) {
            writeElement(json_, element, fields, verdict);
            // Written out after each element, so the buffer holds one element's text at a time and
            // not the whole document.
            flush();
        } else {
            printElement(element, fields, verdict);
        }
    }

    void end(const FilterModel& model, const Walk& walk)
    {
        if (!jsonMode_) {
            printSummary(model, walk);
            return;
        }
        writeSummary(json_, model, walk);
        // Closes the object opened in begin; the text is complete only after this, hence the last
        // flush.
        json_.endObject();
        flush();
    }

private:
    void flush()
    {
        std::fputs(buffer_.c_str(), stdout);
        // Without this, the next flush would print the same text again.
        buffer_.clear();
    }

    bool jsonMode_;
    // The JSON writer puts its text here. It is declared before json_ so that it already exists
    // when json_ is constructed on it.
    std::string buffer_;
    JsonWriter json_;
    std::string path_;
};

// Reads elements until END METAFILE or the first failure to read one, listing
// each with what the reader's step made of it; after the reader stops, the
// rest are read and listed as not reached.
Walk walkElements(CgmReader& reader, FileProbe& probe, FilterModel& model, Listing& listing)
{
    Walk walk;
    walk.size = probe.size();
    // The reader's own stream, not a copy: when the reader stops, the walk goes on reading from
    // the place it had reached.
    CgmStream& stream = reader.stream;
    int64_t offset = 0;
    // Has no condition of its own; the walk leaves through the failure return or the one at END
    // METAFILE.
    for (int32_t index = 1;; ++index) {
        // Cleared for each element, so that after the reader has stopped no fault of an earlier
        // step is carried into the failure below.
        CgmStep step{};
        const bool reading = !model.stopped();
        // Copied before the step because the element may itself declare a new precision, while its
        // own parameters are still written in the old one.
        const CgmPrecisions declared = reader.declared.precisions;  // as they were before the element
        int32_t result = FLT_SUCCESS;
        if (reading) {
            cgmReaderStep(&reader, &step);
            // A stop alone is not a failed read. When the element was read and then refused,
            // step.read is set, and the element is still listed with its verdict.
            if (step.outcome == CGM_STOPPED && !step.read)
                result = step.result;
        } else {
            result = cgmReadElement(&stream);
        }
        if (result != FLT_SUCCESS) {
            // After the reader stopped, only a compressed input's fault is named.
            const bool inflating = cgmInputFault(stream.input) != CgmInputFault::None;
            const CgmFault fault = reading || !inflating ? step.fault : cgmReadFailure(stream, result);
            // `offset` is still the start of the element that failed, as it moves on only after a
            // successful read. Returning here also leaves walk.elements at the last element
            // listed.
            walk.failure = ReadFailure{index, offset, result, fault,
                                       describeReadFailure(probe, stream, index, offset, result, fault)};
            return walk;
        }
        // Borrows stream.params and the local `declared`, so it must not be kept beyond this round
        // of the loop; the next read replaces the parameters.
        const RawElement element{index,
                                 offset,
                                 stream.elementClass,
                                 stream.elementId,
                                 stream.length,
                                 stream.longForm != 0,
                                 stream.params,
                                 &declared};
        // Comes after the reader's step, because colours and sizes are decoded with the modes the
        // reader holds at this point.
        const std::vector<Field> fields = decodeParameters(element, reader);
        // A null step tells the model that the reader had already stopped and this element was
        // read by the stream alone.
        const Verdict verdict = model.record(element, reading ? &step : nullptr);
        listing.element(element, fields, verdict);
        walk.elements = index;
        // Adding each element's full extent keeps `offset` on the next header word. For gzip data
        // it counts inflated bytes, as FileProbe does.
        offset += stream.elementBytes;
        // Tested last, so END METAFILE is itself listed and counted, and endOffset points just
        // past it.
        if (isEndMetafile(stream)) {
            walk.endOffset = offset;
            return walk;
        }
    }
}

}  // namespace

int runElements(int argc, char** argv)
{
    const ArgumentSpec accepted{{}, {"--json"}};
    std::string error;
    const auto arguments = parseArguments(argc, argv, 2, accepted, error);
    if (!arguments)
        return usageError("elements", error);
    // Asked before the number of files is checked, so that help works without a FILE.
    if (arguments->help) {
        std::fputs(ELEMENTS_HELP, stdout);
        return EXIT_OK;
    }
    if (arguments->positional.size() != 1)
        return usageError("elements", "expects exactly one FILE");

    const std::string& path = arguments->positional.front();
    const int32_t file = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    if (file < 0) {
        reportError(path + ": " + describeResult(FLT_ERR_OPEN, ResultContext::Load));
        return EXIT_FAILED;
    }
    CgmReader reader{};
    const int32_t opened = cgmReaderOpen(&reader, file);
    if (opened != FLT_SUCCESS) {
        // The reader is released after a failed open too, before the error is reported.
        cgmReaderRelease(&reader);
        reportError(path + ": " + describeResult(opened, ResultContext::Load));
        return EXIT_FAILED;
    }

    // Has its own file handle, so measuring and probing do not move the position of the reader's
    // stream.
    FileProbe probe(path);
    FilterModel model;
    Listing listing(arguments->has("--json"), path);
    listing.begin(probe.size());
    const Walk walk = walkElements(reader, probe, model, listing);
    // The summary needs only the model and the walk, whose failure text is already put into words,
    // so the reader can go first.
    cgmReaderRelease(&reader);
    listing.end(model, walk);

    if (const auto failure = filterFailure(model, walk)) {
        // Standard output is buffered; flushing it first puts the listing ahead of the error line
        // when both go to the same terminal or file.
        std::fflush(stdout);
        reportError(path + ": " + failure->second + " (" + std::to_string(failure->first) + ")");
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace cgmtool
