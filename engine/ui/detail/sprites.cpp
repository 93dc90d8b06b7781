// Sprites: PNG files of the content decoded with stb_image into textures, once per path. stb_image
// is compiled here, PNG only and with static linkage, so no other copy of it can clash.
#include <algorithm>
#include <string>

#include "engine/content/asset_cache.h"
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/ui/detail/draw.h"

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace engine::ui_detail {

namespace {

std::shared_ptr<Texture> Decode(const std::string& bytes, std::string& error) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "not a PNG";
        return nullptr;
    }
    auto texture = Texture::Create(width, height, TextureFormat::RGBA8);
    texture->filter = TextureFilter::Trilinear;  // icons are drawn smaller than they are made
    texture->wrap = TextureWrap::Clamp;
    const size_t row = static_cast<size_t>(width) * 4;
    // PNG rows run top-down, texture rows bottom-up.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels + static_cast<size_t>(height - 1 - y) * row, row,
                    texture->data() + static_cast<size_t>(y) * row);
    stbi_image_free(pixels);
    texture->Apply();
    return texture;
}

}  // namespace

std::shared_ptr<Texture> SpriteTexture(const AssetPath& path) {
    if (path.empty()) return nullptr;
    const Content* content = ContentLibrary::Bound();
    const AssetSource* source = content ? &content->assets() : nullptr;
    AssetCache& cache = AssetCache::Current();
    // A null entry is a path that failed and was logged: it is not tried (or logged) again.
    std::shared_ptr<Texture> texture;
    if (cache.Find(AssetKind::Sprite, source, path.path, texture)) return texture;

    if (!source) {
        Log::Error("Sprite \"", path.path, "\" cannot be loaded: no content is bound");
    } else if (auto bytes = source->ReadText(path.path); !bytes) {
        Log::Error("Sprite \"", path.path, "\" is not in the content");
    } else {
        std::string error;
        texture = Decode(*bytes, error);
        if (!texture) Log::Error("Sprite \"", path.path, "\" refused: ", error);
    }
    cache.Store(AssetKind::Sprite, source, path.path, texture);
    return texture;
}

void ClearSprites() {
    AssetCache::Current().Forget(AssetKind::Sprite);
}

}  // namespace engine::ui_detail
