// Writing the catalogue: one PNG per sprite and an index naming them with their sizes.
#include <filesystem>
#include <fstream>

#include "tools/spritegen/spritegen.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace spritegen {

bool GenerateAll(const std::string& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    std::string index = "{\"sprites\": [\n";
    bool first = true;
    for (const SpriteDef& sprite : Catalogue()) {
        const std::vector<uint8_t> pixels = Draw(sprite).ToRGBA8();
        const std::string path = (std::filesystem::path(folder) / (sprite.name + ".png")).string();
        if (!stbi_write_png(path.c_str(), sprite.width, sprite.height, 4, pixels.data(), sprite.width * 4)) {
            error = "cannot write " + path;
            return false;
        }
        index += std::string(first ? "" : ",\n") + "  {\"name\": \"" + sprite.name +
                 "\", \"path\": \"sprites/" + sprite.name +
                 ".png\", \"width\": " + std::to_string(sprite.width) +
                 ", \"height\": " + std::to_string(sprite.height) + "}";
        first = false;
    }
    index += "\n]}\n";
    // The index is written last: the build takes it as the sign that every sprite is there.
    std::ofstream out(std::filesystem::path(folder) / "index.json");
    out << index;
    if (!out) {
        error = "cannot write the index in " + folder;
        return false;
    }
    return true;
}

}  // namespace spritegen
