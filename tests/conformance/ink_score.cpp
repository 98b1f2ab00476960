/*
 * Scores how well the ink of two pictures overlaps, from 0 to 1, whatever their sizes and
 * background colours. Each picture is turned into a mask of the pixels that differ from its
 * background, both masks are resampled onto one common grid, and the ink of each is looked for
 * near the ink of the other. This is done twice, with the masks cut to their ink and whole, and
 * the better result stands. Nothing is kept between calls, so threads may score different pictures
 * at once.
 */
#include "tests/conformance/ink_score.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace conformance {

namespace {

constexpr float INK_DISTANCE = 0.1f;  // a channel this far from the background is ink
constexpr int FRAME = 2;              // the edge left out (renderers leave artefacts there)
constexpr int SCORED_WIDTH = 400;
constexpr int TOLERANCE = 3;        // pixels, at the scored width
constexpr int COVERED = 26;         // 8-bit coverage above 0.1
constexpr int PRECISION_BITS = 22;  // fixed point of the 8-bit resampling

// Channel values as the score sees them: 0..1 in single precision.
float channel(uint8_t value)
{
    return static_cast<float>(value) / 255.0f;
}

struct Rgb {
    float c[3];
};

// Shrinks the frame on small pictures so that an interior remains: 8 pixels or more a side give 2,
// a shorter side of 4 to 7 gives 1, and below 4 nothing is left out.
int frameOf(const RgbImage& image)
{
    return std::min({FRAME, image.height / 4, image.width / 4});
}

// The most common colour (31 levels a channel) on the ring `frame` pixels in,
// as the per-channel median of the ring pixels of that colour.
Rgb backgroundOf(const RgbImage& image)
{
    // The image must have at least one pixel, since the median below reads from a non-empty list.
    // The rows and columns run the full length of the image, so pixels where they cross are
    // counted more than once.
    const int k = frameOf(image);
    std::vector<const uint8_t*> ring;
    auto at = [&](int x, int y) { return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3]; };
    for (int x = 0; x < image.width; ++x)
        ring.push_back(at(x, k));
    for (int x = 0; x < image.width; ++x)
        ring.push_back(at(x, image.height - 1 - k));
    for (int y = 0; y < image.height; ++y)
        ring.push_back(at(k, y));
    for (int y = 0; y < image.height; ++y)
        ring.push_back(at(image.width - 1 - k, y));

    auto keyOf = [](const uint8_t* pixel) {
        int key = 0;
        // Each channel rounds to 0..31 and takes one base-32 digit, so different colours of the
        // coarse grid never share a key; white gives 31 * 1024 + 31 * 32 + 31 = 32767.
        for (int c = 0; c < 3; ++c)
            key = key * 32 + static_cast<int>(std::nearbyint(channel(pixel[c]) * 31.0f));
        return key;
    };
    std::map<int, int> counts;
    for (const uint8_t* pixel : ring)
        ++counts[keyOf(pixel)];
    int commonest = 0, most = 0;
    // The map runs in key order and the comparison is strict, so a tie goes to the lowest key and
    // the result does not depend on the order of the ring.
    for (const auto& [key, count] : counts)
        if (count > most)
            commonest = key, most = count;

    Rgb background{};
    for (int c = 0; c < 3; ++c) {
        std::vector<float> values;
        for (const uint8_t* pixel : ring)
            if (keyOf(pixel) == commonest)
                values.push_back(channel(pixel[c]));
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        background.c[c] = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0f;
    }
    return background;
}

// A freshly made mask holds only 0 and 255; after resampling the values between tell how much of a
// pixel is inked.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;  // 0 or 255, as an 8-bit grey image

    uint8_t at(int x, int y) const { return ink[static_cast<size_t>(y) * width + x]; }
};

// The ink of an image, cut to the box of its ink when asked; nothing when blank.
std::optional<Mask> inkOf(const RgbImage& image, bool cutToInk)
{
    const Rgb background = backgroundOf(image);
    const int k = frameOf(image);
    Mask full{image.width, image.height,
              std::vector<uint8_t>(static_cast<size_t>(image.width) * image.height)};
    // The box starts inside out so that the first ink pixel sets all four sides. x1 and y1 lie one
    // past the ink, hence x1 is still 0 only if no ink was found.
    int x0 = image.width, y0 = image.height, x1 = 0, y1 = 0;
    for (int y = k; y < image.height - k; ++y)
        for (int x = k; x < image.width - k; ++x) {
            const uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
            float distance = 0;
            for (int c = 0; c < 3; ++c)
                distance = std::max(distance, std::fabs(channel(pixel[c]) - background.c[c]));
            // The largest channel difference decides, not a sum: on white, a channel at 229 is
            // 26/255 away and counts as ink, while 230 is 25/255 away and does not.
            if (distance > INK_DISTANCE) {
                full.ink[static_cast<size_t>(y) * image.width + x] = 255;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1),
                y1 = std::max(y1, y + 1);
            }
        }
    if (x1 == 0)
        return std::nullopt;
    // The uncut mask keeps the size of the image, with its frame blank, so the position of the ink
    // still counts.
    if (!cutToInk)
        return full;
    Mask cut{x1 - x0, y1 - y0, {}};
    cut.ink.reserve(static_cast<size_t>(cut.width) * cut.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            cut.ink.push_back(full.at(x, y));
    return cut;
}

// The taps of a box filter taking `in` samples to `out`: for each output
// sample its first input and fixed-point weights, rounded as 8-bit
// resampling rounds them.
struct Taps {
    std::vector<int> first;
    std::vector<std::vector<int32_t>> weights;
};

// Going from 4 samples to 2, output 0 has its centre at 1 and a support of 1, so it takes inputs 0
// and 1 at half weight each, 2097152 in fixed point. When enlarging, the filter stays one input
// wide, so each output copies a single input.
Taps boxTaps(int in, int out)
{
    const double scale = static_cast<double>(in) / out;
    const double filterScale = std::max(scale, 1.0);
    const double support = 0.5 * filterScale;
    const double step = 1.0 / filterScale;
    Taps taps;
    for (int i = 0; i < out; ++i) {
        const double centre = (i + 0.5) * scale;
        const int lo = std::max(0, static_cast<int>(centre - support + 0.5));
        const int hi = std::min(in, static_cast<int>(centre + support + 0.5));
        std::vector<double> weights;
        double sum = 0;
        for (int x = lo; x < hi; ++x) {
            const double t = (x - centre + 0.5) * step;
            // The interval is open at one end, so a sample lying exactly on the border between two
            // outputs is not counted for both.
            const double w = t > -0.5 && t <= 0.5 ? 1.0 : 0.0;
            weights.push_back(w);
            sum += w;
        }
        std::vector<int32_t> fixed;
        for (double w : weights)
            fixed.push_back(static_cast<int32_t>(0.5 + (sum != 0 ? w / sum : w) * (1 << PRECISION_BITS)));
        taps.first.push_back(lo);
        taps.weights.push_back(std::move(fixed));
    }
    return taps;
}

// The callers start their sums at half a unit, so the shift here rounds to nearest instead of
// down.
uint8_t clip8(int64_t sum)
{
    if (sum >= (int64_t{1} << PRECISION_BITS << 8))
        return 255;
    if (sum <= 0)
        return 0;
    return static_cast<uint8_t>(sum >> PRECISION_BITS);
}

// The mask box-filtered to width x height: a horizontal pass, then a vertical
// one, each only where the size changes.
Mask resampled(const Mask& mask, int width, int height)
{
    Mask now = mask;
    if (width != now.width) {
        const Taps taps = boxTaps(now.width, width);
        Mask next{width, now.height, std::vector<uint8_t>(static_cast<size_t>(width) * now.height)};
        for (int y = 0; y < now.height; ++y)
            for (int x = 0; x < width; ++x) {
                int64_t sum = int64_t{1} << (PRECISION_BITS - 1);
                for (size_t t = 0; t < taps.weights[x].size(); ++t)
                    sum += int64_t{now.at(taps.first[x] + static_cast<int>(t), y)} * taps.weights[x][t];
                next.ink[static_cast<size_t>(y) * width + x] = clip8(sum);
            }
        now = std::move(next);
    }
    if (height != now.height) {
        const Taps taps = boxTaps(now.height, height);
        Mask next{now.width, height, std::vector<uint8_t>(static_cast<size_t>(now.width) * height)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < now.width; ++x) {
                int64_t sum = int64_t{1} << (PRECISION_BITS - 1);
                for (size_t t = 0; t < taps.weights[y].size(); ++t)
                    sum += int64_t{now.at(x, taps.first[y] + static_cast<int>(t))} * taps.weights[y][t];
                next.ink[static_cast<size_t>(y) * now.width + x] = clip8(sum);
            }
        now = std::move(next);
    }
    return now;
}

// A shrunk pixel counts as ink well before it is half full: one inked input of 8 gives 32 and is
// covered, one of 16 gives 16 and is not.
std::vector<bool> coveredOf(const Mask& mask)
{
    std::vector<bool> covered(mask.ink.size());
    for (size_t i = 0; i < mask.ink.size(); ++i)
        covered[i] = mask.ink[i] >= COVERED;
    return covered;
}

// The share of `of`'s ink that `by` has ink for within the tolerance.
double matchedShare(const std::vector<bool>& of, const std::vector<bool>& by, int width, int height)
{
    int64_t ink = 0, matched = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!of[static_cast<size_t>(y) * width + x])
                continue;
            ++ink;
            bool near = false;
            for (int dy = -TOLERANCE; dy <= TOLERANCE && !near; ++dy)
                for (int dx = -TOLERANCE; dx <= TOLERANCE && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    // The tolerance is a disc, not a square: an offset of (2, 2) gives 8 and is
                    // within 9, (3, 1) gives 10 and is not. The bounds are tested before `by` is
                    // indexed.
                    near = dx * dx + dy * dy <= TOLERANCE * TOLERANCE && u >= 0 && v >= 0 && u < width &&
                           v < height && by[static_cast<size_t>(v) * width + u];
                }
            matched += near;
        }
    return static_cast<double>(matched) / static_cast<double>(ink);
}

struct Aligned {
    bool blankA = true, blankB = true;
    InkMasks masks;
};

// When either image is blank the masks stay unfilled and only the blank flags tell what happened.
Aligned aligned(const RgbImage& a, const RgbImage& b, bool cutToInk)
{
    const auto inkA = inkOf(a, cutToInk), inkB = inkOf(b, cutToInk);
    Aligned result;
    result.blankA = !inkA, result.blankB = !inkB;
    if (!inkA || !inkB)
        return result;
    const double ratioA = static_cast<double>(inkA->height) / inkA->width;
    const double ratioB = static_cast<double>(inkB->height) / inkB->width;
    const int width = SCORED_WIDTH;
    // The height follows the mean of the two aspect ratios, and both masks are stretched to it:
    // 200 x 100 and 200 x 120 give 400 * (0.5 + 0.6) / 2 = 220. The limits keep a very flat or
    // very tall strip of ink from giving no rows or a huge grid.
    const int height = std::max(
        1,
        std::min(8 * SCORED_WIDTH, static_cast<int>(std::nearbyint(SCORED_WIDTH * (ratioA + ratioB) / 2))));
    result.masks = {width, height, coveredOf(resampled(*inkA, width, height)),
                    coveredOf(resampled(*inkB, width, height))};
    return result;
}

double f1Of(const Aligned& alignment)
{
    // Two blank pictures agree fully; one blank picture against ink scores nothing.
    if (alignment.blankA || alignment.blankB)
        return alignment.blankA && alignment.blankB ? 1.0 : 0.0;
    const InkMasks& m = alignment.masks;
    const bool anyA = std::find(m.a.begin(), m.a.end(), true) != m.a.end();
    const bool anyB = std::find(m.b.begin(), m.b.end(), true) != m.b.end();
    // Sparse ink can fall below the coverage limit in resampling, so emptiness is tested again on
    // the final masks.
    if (!anyA || !anyB)
        return anyA == anyB ? 1.0 : 0.0;
    const double precision = matchedShare(m.a, m.b, m.width, m.height);
    const double recall = matchedShare(m.b, m.a, m.width, m.height);
    // The harmonic mean keeps one good share from hiding a poor one: 0.8 and 0.5 give 0.8 / 1.3,
    // about 0.615. Two zero shares would divide by zero, hence the test.
    return precision + recall == 0 ? 0.0 : 2 * precision * recall / (precision + recall);
}

}  // namespace

InkMasks inkMasks(const RgbImage& a, const RgbImage& b, bool cutToInk)
{
    return aligned(a, b, cutToInk).masks;
}

InkScore inkScore(const RgbImage& a, const RgbImage& b)
{
    const double cut = f1Of(aligned(a, b, true));
    const double whole = f1Of(aligned(a, b, false));
    // A tie goes to the cut masks. The flag records which way won, so that a caller can pass it to
    // inkMasks and get the very masks that were scored.
    return whole > cut ? InkScore{whole, false} : InkScore{cut, true};
}

}  // namespace conformance
