// View frustum planes from a view-projection matrix, for culling boxes.
#pragma once

#include "engine/math/math.h"

namespace engine::detail {

class Frustum {
public:
    explicit Frustum(const Matrix4& viewProj) {
        // Rows of the matrix (GLM stores columns); each plane is a sum or difference of two rows.
        Vector4 row[4];
        for (int i = 0; i < 4; ++i)
            row[i] = Vector4(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]);
        planes_[0] = row[3] + row[0];
        planes_[1] = row[3] - row[0];
        planes_[2] = row[3] + row[1];
        planes_[3] = row[3] - row[1];
        planes_[4] = row[3] + row[2];
        planes_[5] = row[3] - row[2];
    }

    // False only when the box lies wholly outside one plane (a box near a corner may pass).
    bool Intersects(const Vector3& min, const Vector3& max) const {
        for (const Vector4& p : planes_) {
            const Vector3 far(p.x > 0 ? max.x : min.x, p.y > 0 ? max.y : min.y, p.z > 0 ? max.z : min.z);
            if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0.0f) return false;
        }
        return true;
    }

private:
    Vector4 planes_[6];
};

}  // namespace engine::detail
