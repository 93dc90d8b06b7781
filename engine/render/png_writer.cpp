// PNG files through stb_image_write, whose implementation is compiled here and only here.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/render/render.h"

namespace engine {

bool WritePNG(const std::string& path, const ImageRGBA& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return false;
    // Screenshots are opaque, and PNG rows run top-down while GL's run bottom-up.
    const auto w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
    std::vector<uint8_t> rgb(w * h * 3);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* src = &image.pixels[(h - 1 - y) * w * 4];
        uint8_t* dst = &rgb[y * w * 3];
        for (size_t x = 0; x < w; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return stbi_write_png(path.c_str(), image.width, image.height, 3, rgb.data(), image.width * 3) != 0;
}

}  // namespace engine
