// The SVG document as it is written: bytes gathered in a buffer and handed to
// the file in large writes, and the numbers of the drawing in as few
// characters as their precision needs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/vector_records.h"

namespace cgmsvg {

// Bytes on their way to a file, or kept whole when there is none (tests).
class SvgStream {
public:
    explicit SvgStream(std::FILE* file) : file_(file) { text_.reserve(FLUSH_AT + 4096); }
    SvgStream(const SvgStream&) = delete;
    SvgStream& operator=(const SvgStream&) = delete;

    std::string& text() { return text_; }
    void put(std::string_view bytes) { text_.append(bytes); }
    void put(char byte) { text_.push_back(byte); }
    void putInteger(int64_t value);
    // "#rrggbb".
    void putColour(PackedRgb colour);
    // Hands what is gathered to the file once there is enough of it.
    void drain()
    {
        if (file_ != nullptr && text_.size() >= FLUSH_AT)
            flush();
    }
    // Hands everything gathered to the file; false once a write has failed.
    bool flush();
    bool failed() const { return failed_; }

private:
    static constexpr size_t FLUSH_AT = 1 << 16;
    std::FILE* file_;
    std::string text_;
    bool failed_ = false;
};

// Coordinates written with a fixed number of decimals, as integers of
// 10^-decimals units: a path's points after its first are written as the
// differences of those integers, exact, so the rounding never accumulates.
class NumberFormat {
public:
    explicit NumberFormat(int32_t decimals = 0);
    int32_t decimals() const { return decimals_; }
    // The value in units of the last decimal, held within reach of int64.
    int64_t quantum(double value) const;
    // A quantum as a decimal number, without trailing zeros.
    void putQuantum(std::string& out, int64_t quantum) const;
    void put(std::string& out, double value) const { putQuantum(out, quantum(value)); }

private:
    int32_t decimals_;
    double scale_;
    int64_t divisor_;
};

// The decimals that keep a coordinate within 1/20 pixel, at `pixelsPerUnit`.
int32_t decimalsFor(double pixelsPerUnit);

// A number for an attribute other than a coordinate: up to `decimals` decimals, no trailing zeros.
void putDecimal(std::string& out, double value, int32_t decimals);

}  // namespace cgmsvg
