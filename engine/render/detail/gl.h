// The GL loader and the few helpers every GL file of the renderer shares. Only .cpp files of
// engine/render include this.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace engine::detail {

// A compiled and linked program; 0 with the compiler's log in `log` when it fails.
GLuint BuildProgram(const std::string& name, const std::string& vertex, const std::string& fragment,
                    std::string* log);
// Compiles one stage; 0 and the log on failure.
GLuint CompileShader(GLenum stage, const std::string& source, std::string* log);

}  // namespace engine::detail
