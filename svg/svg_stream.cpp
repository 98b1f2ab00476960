/*
 * Gathers the document's bytes in memory, passes them to the file a buffer at a time, and turns
 * doubles into short decimal text. A coordinate is first scaled and rounded to an integer by
 * quantum, and putQuantum then prints that integer, so a caller can subtract two quanta and print
 * the exact difference. decimalsFor picks the precision from the scale of the drawing.
 */
#include "svg/svg_stream.h"

#include <charconv>
#include <cmath>

#include "host/vector_records.h"

namespace cgmsvg {

namespace {

constexpr double QUANTUM_REACH = 4e15;  // past it a double no longer holds every integer
constexpr int32_t MAX_DECIMALS = 9;

void appendInteger(std::string& out, int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

void SvgStream::putInteger(int64_t value)
{
    appendInteger(text_, value);
}

void SvgStream::putColour(PackedRgb colour)
{
    static constexpr char HEX[] = "0123456789abcdef";
    const uint8_t channels[3] = {redOf(colour), greenOf(colour), blueOf(colour)};
    char text[7] = {'#'};
    for (int i = 0; i < 3; ++i) {
        text[1 + 2 * i] = HEX[channels[i] >> 4];
        text[2 + 2 * i] = HEX[channels[i] & 15];
    }
    text_.append(text, sizeof text);
}

// After a failed write, later text is dropped unwritten, so a broken file does not make the buffer
// grow. Without a file the text is kept.
bool SvgStream::flush()
{
    if (file_ != nullptr && !text_.empty()) {
        if (!failed_ && std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size())
            failed_ = true;
        text_.clear();
    }
    return !failed_;
}

NumberFormat::NumberFormat(int32_t decimals)
    : decimals_(decimals < 0              ? 0
                : decimals > MAX_DECIMALS ? MAX_DECIMALS
                                          : decimals)
{
    divisor_ = 1;
    for (int32_t i = 0; i < decimals_; ++i)
        divisor_ *= 10;
    scale_ = static_cast<double>(divisor_);
}

int64_t NumberFormat::quantum(double value) const
{
    const double scaled = value * scale_;
    // NaN and values at or below the limit both end as -4e15, since llround has no defined result
    // out of range.
    if (!(scaled > -QUANTUM_REACH))  // NaN too
        return scaled > 0 ? static_cast<int64_t>(QUANTUM_REACH) : -static_cast<int64_t>(QUANTUM_REACH);
    if (scaled > QUANTUM_REACH)
        return static_cast<int64_t>(QUANTUM_REACH);
    return std::llround(scaled);
}

void NumberFormat::putQuantum(std::string& out, int64_t quantum) const
{
    if (decimals_ == 0) {
        appendInteger(out, quantum);
        return;
    }
    // The sign goes out first: -25 at two decimals divides to 0, which would lose it.
    if (quantum < 0) {
        out.push_back('-');
        quantum = -quantum;
    }
    appendInteger(out, quantum / divisor_);
    int64_t fraction = quantum % divisor_;
    if (fraction == 0)
        return;
    int32_t digits = decimals_;
    // With three decimals, 1250 leaves 250, cut to 25 in two digits, giving 1.25; 1005 keeps its
    // three digits, giving 1.005.
    while (fraction % 10 == 0)
        fraction /= 10, --digits;
    char text[MAX_DECIMALS + 1];
    text[0] = '.';
    for (int32_t i = digits; i > 0; --i, fraction /= 10)
        text[i] = static_cast<char>('0' + fraction % 10);
    out.append(text, static_cast<size_t>(digits) + 1);
}

int32_t decimalsFor(double pixelsPerUnit)
{
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        return 0;
    // At one pixel per unit log10(20) is 1.3, which rounds up to two decimals.
    const double wanted = std::ceil(std::log10(pixelsPerUnit * 20));
    return wanted < 0 ? 0 : wanted > MAX_DECIMALS ? MAX_DECIMALS : static_cast<int32_t>(wanted);
}

void putDecimal(std::string& out, double value, int32_t decimals)
{
    NumberFormat(decimals).put(out, value);
}

}  // namespace cgmsvg
