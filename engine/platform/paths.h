// Platform paths: where the running binary is and where its content was installed. The Android
// backend answers from the APK's asset folder instead; nothing else in the game asks the file system.
#pragma once

#include <filesystem>

namespace engine::platform {

std::filesystem::path ExecutableDir();
// The content folder the build installed next to the binary; empty when none is found.
std::filesystem::path FindContentRoot();

}  // namespace engine::platform
