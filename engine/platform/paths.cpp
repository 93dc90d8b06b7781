// Desktop paths, found from /proc/self/exe so the game runs from any working directory.
#include "engine/platform/paths.h"

#include <system_error>

namespace engine::platform {

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path FindContentRoot() {
    const auto dir = ExecutableDir();
    // The build tree puts content at the build root; an install at share/cellstrike/content.
    for (const auto& candidate : {dir / "content", dir / ".." / "content", dir / ".." / ".." / "content",
                                  dir / ".." / "share" / "cellstrike" / "content"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate / "build.json", ec))
            return std::filesystem::weakly_canonical(candidate, ec);
    }
    return {};
}

}  // namespace engine::platform
