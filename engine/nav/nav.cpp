// Navigation: type registration and the queries on the running module's mesh.
#include "engine/nav/nav.h"

#include "engine/core/registry.h"

namespace engine {

void RegisterNavTypes() {
    RegisterType<NavMeshSurface>();
    RegisterType<NavMeshAgent>();
}

namespace NavMesh {

const NavMeshData* Current() {
    NavModule* m = NavModule::Current();
    return m ? m->mesh() : nullptr;
}

bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) {
    hit = {};
    const NavMeshData* mesh = Current();
    return mesh && mesh->SamplePosition(source, hit, maxDistance);
}

bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) {
    path.Clear();
    const NavMeshData* mesh = Current();
    return mesh && mesh->CalculatePath(from, to, path);
}

bool Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit) {
    hit = {};
    const NavMeshData* mesh = Current();
    return mesh && mesh->Raycast(from, to, hit);
}

bool IsOnMesh(const Vector3& position, float tolerance) {
    const NavMeshData* mesh = Current();
    return mesh && mesh->IsOnMesh(position, tolerance);
}

}  // namespace NavMesh

}  // namespace engine
