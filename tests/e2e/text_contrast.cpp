/*
 * Reads a screenshot into RGBA bytes, turns pixels into luminances and rates a text against its
 * background by a ratio that runs from 1 to 21.
 */
#include "tests/e2e/text_contrast.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace test {

bool Picture::Load(const std::string& path) {
    int channels = 0;
    // The 4 asks stb_image for four channels whatever the file holds; the copy below and
    // Picture::At both count on four bytes a pixel.
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) return false;
    rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
}

double Luminance(const unsigned char* rgb) {
    auto channel = [](unsigned char c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb[0]) + 0.7152 * channel(rgb[1]) + 0.0722 * channel(rgb[2]);
}

double InkContrast(std::vector<double> ink, std::vector<double> behind, bool lightText) {
    assert(!ink.empty() && !behind.empty());
    std::sort(ink.begin(), ink.end());
    std::sort(behind.begin(), behind.end());
    const double back = behind[behind.size() / 2];
    constexpr double kGlyphShare = 0.03;
    const size_t edge = static_cast<size_t>(kGlyphShare * static_cast<double>(ink.size()));
    // With 1000 ink values edge is 30, so light text reads ink[969] and dark text ink[30]; below
    // 34 values edge is 0 and the extreme itself is taken.
    const double text = lightText ? ink[ink.size() - 1 - edge] : ink[edge];
    return (std::max(text, back) + 0.05) / (std::min(text, back) + 0.05);
}

}  // namespace test
