// The ink-overlap score of two renderings of one picture, in [0, 1].
//
// The same measure as ../shared/tools/compare-images.py (its F1 figure, at its
// defaults: tolerance 3 pixels, 400 pixels wide, the better of the two
// alignments), computed in C++ so that a whole suite is scored in a second:
//  1. The background of each image is the most common colour (31 levels per
//     channel) on the ring 2 pixels in from its edge, the median of the pixels
//     of that colour; ink is every pixel more than 0.1 away from it in some
//     channel, leaving out the 2-pixel frame.
//  2. Both images are cut to the box of their ink, or taken whole, and the ink
//     masks box-filtered to 400 pixels wide (as high as the mean aspect
//     ratio), rounded as an 8-bit resampling rounds; ink where coverage > 0.1.
//  3. Ink of one image counts as matched where the other has ink within 3
//     pixels; precision and recall give F1 = 2PR / (P + R).
// Two blank images score 1, a blank and an inked one 0.
#pragma once

#include <cstdint>
#include <vector>

namespace conformance {

// 8-bit RGB pixels, row by row from the top, three bytes each.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

struct InkScore {
    double f1 = 0;
    bool cutToInk = false;  // the better alignment was the boxes of the inks
};

InkScore inkScore(const RgbImage& a, const RgbImage& b);

// The mask the score compares: width x height, true where a pixel is ink.
// `cutToInk` picks the alignment; empty when an image holds no ink.
struct InkMasks {
    int width = 0;
    int height = 0;
    std::vector<bool> a, b;
};
InkMasks inkMasks(const RgbImage& a, const RgbImage& b, bool cutToInk);

}  // namespace conformance
