// How clearly a text stands out from what is behind it in a screenshot: the contrast ratio of the
// usual accessibility guidelines, between the luminance of the text's ink and of its background.
#pragma once

#include <string>
#include <vector>

namespace test {

// Normal text must reach this ratio.
constexpr double kLeastTextContrast = 4.5;

// An RGBA screenshot read from a PNG.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool Load(const std::string& path);
    const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Relative luminance of an sRGB pixel.
double Luminance(const unsigned char* rgb);

// The contrast of a text whose pixels have the luminances `ink` in front of pixels of the luminances
// `behind`. The glyphs' colour is the lightest (or darkest) few of `ink`, past the anti-aliased
// edges; what is behind is the typical (median) one of `behind`. The same pixels may serve as both
// when a region holds mostly background with a little text.
double InkContrast(std::vector<double> ink, std::vector<double> behind, bool lightText);

}  // namespace test
