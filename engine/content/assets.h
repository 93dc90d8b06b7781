// Assets: where content files come from. The desktop reads a content folder; an Android build
// reads the APK's asset folder through the same interface. Paths are relative to the content root
// and use '/' ("scenes/Theme1.json"); anything that climbs out of the root is refused.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class AssetSource {
public:
    virtual ~AssetSource() = default;
    virtual std::optional<std::string> ReadText(std::string_view path) const = 0;
    virtual bool Exists(std::string_view path) const = 0;
    // A file path the platform can open directly, for libraries that want one; empty if none.
    virtual std::filesystem::path LocalPath(std::string_view path) const = 0;
    // Where the paths resolve from (a folder, an archive): two sources with one root read the same
    // files, so the asset cache keys what it holds by this root and the path under it.
    virtual std::string_view ResolvedRoot() const = 0;
};

class DirectoryAssetSource final : public AssetSource {
public:
    explicit DirectoryAssetSource(std::filesystem::path root);
    std::optional<std::string> ReadText(std::string_view path) const override;
    bool Exists(std::string_view path) const override;
    std::filesystem::path LocalPath(std::string_view path) const override;
    std::string_view ResolvedRoot() const override { return resolvedRoot_; }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
    std::string resolvedRoot_;  // absolute and normal, so two spellings of one folder agree
};

// True for a relative path of plain names: no "..", no leading '/', no backslashes, no empty parts.
bool IsSafeAssetPath(std::string_view path);

}  // namespace engine
