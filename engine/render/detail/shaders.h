// The renderer's shaders. Each is written once in the subset GLSL 3.30 core and GLSL ES 3.00 share
// (in/out, layout locations, texture(), no derivatives of non-uniform loops, explicit precision) and
// gets its version line when compiled: "#version 330 core" on the desktop, "#version 300 es" on
// Android. The tests compile the ES form too wherever the driver accepts it.
#pragma once

#include <string>
#include <vector>

namespace engine::detail {

enum class ShaderKind { Lit, Sky, Particle, Canvas };

struct ShaderSource {
    const char* name;
    std::string vertex;
    std::string fragment;
};

// Most point and spot lights one draw takes.
constexpr int kMaxLocalLights = 8;

// The lit shader comes in variants by how many point and spot lights it loops over: a loop with a
// bound fixed at compile time unrolls, and most draws have none or one or two lights near them.
constexpr int kLitVariantSlots[] = {0, 2, 4, 8};
constexpr int kLitVariants = 4;
// The smallest variant with room for `lights`.
int LitVariantFor(int lights);

// The sources for one kind with the version line for desktop GL or GLES; `litVariant` picks the
// lit shader's light slots.
ShaderSource ShaderFor(ShaderKind kind, bool gles, int litVariant = kLitVariants - 1);
std::vector<ShaderKind> AllShaderKinds();

}  // namespace engine::detail
