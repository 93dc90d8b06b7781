// The desktop asset source: files under one content folder.
#include "engine/content/assets.h"

#include <fstream>
#include <sstream>

namespace engine {

// Reads content files from a folder on disk. ReadText, Exists and LocalPath first put the path
// through IsSafeAssetPath and answer with nothing, false or an empty path when it is refused.
// Files are opened through root_ as it was given; resolvedRoot_ only serves as the folder's
// identity.
bool IsSafeAssetPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // With `<=` a trailing slash is seen as an empty last part: for "a/" the second round starts
    // at 2, the size, and refuses it.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

DirectoryAssetSource::DirectoryAssetSource(std::filesystem::path root) : root_(std::move(root)) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(root_, ec);
    resolvedRoot_ = (ec ? root_ : absolute).lexically_normal().generic_string();
    // "content/" and "content" must give the same root; a lone "/" is kept.
    if (resolvedRoot_.size() > 1 && resolvedRoot_.back() == '/') resolvedRoot_.pop_back();
}

std::optional<std::string> DirectoryAssetSource::ReadText(std::string_view path) const {
    if (!IsSafeAssetPath(path)) return std::nullopt;
    std::ifstream in(root_ / std::filesystem::path(std::string(path)), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool DirectoryAssetSource::Exists(std::string_view path) const {
    if (!IsSafeAssetPath(path)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(root_ / std::filesystem::path(std::string(path)), ec);
}

std::filesystem::path DirectoryAssetSource::LocalPath(std::string_view path) const {
    if (!IsSafeAssetPath(path)) return {};
    return root_ / std::filesystem::path(std::string(path));
}

}  // namespace engine
