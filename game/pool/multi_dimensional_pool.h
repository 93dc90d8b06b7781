// MultiDimensionalPool: one entry of the object pool — the template it copies, how many copies it
// holds, and the ring of those copies. In the content an entry reads
//   {"template": "prefabs/pool/PoolShell.json", "poolSize": 24, "ignorePlayerCollision": true}
// where the template names a prefab asset (or is null: the entry stays empty). The ring position and
// the copies are made at run time and are not content.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace game {

struct MultiDimensionalPool {
    // The prefab copied to fill the entry, "prefabs/NAME.json"; the content calls it "template" (a C++
    // keyword).
    engine::AssetPath template_;
    int poolSize = 0;
    // Ring position of the next copy to hand out.
    int nextActive = 0;
    // The copies' colliders never collide with the player's body.
    bool ignorePlayerCollision = false;
    // The copies, in creation order.
    std::vector<engine::Ref<engine::GameObject>> pooledObjs;
    // A request on the entry while it had no copies was logged already.
    bool reportedEmpty = false;

    // The template's prefab name, "pool/PoolShell" for "prefabs/pool/PoolShell.json"; empty when the
    // template is unset or not a prefab path.
    std::string PrefabName() const;
};

}  // namespace game

namespace engine {

template <>
struct FieldCodec<game::MultiDimensionalPool> {
    static const char* Expected() {
        return "a pool entry: {\"template\": \"prefabs/NAME.json\" or null, \"poolSize\": n, "
               "\"ignorePlayerCollision\": true or false}";
    }
    static bool Read(const nlohmann::json& j, game::MultiDimensionalPool& out, RefResolver* resolver,
                     std::string* error);
    static void Write(const game::MultiDimensionalPool& v, nlohmann::json& j);
};

}  // namespace engine
