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

namespace {
// The mesh answers in the coordinates it was baked in; the world has moved by the module's origin
// since (Engine::ShiftOrigin).
Vector3 Origin() {
    NavModule* m = NavModule::Current();
    return m ? m->origin() : Vector3(0.0f);
}
}  // namespace

bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) {
    hit = {};
    const NavMeshData* mesh = Current();
    const Vector3 origin = Origin();
    if (!mesh || !mesh->SamplePosition(source - origin, hit, maxDistance)) return false;
    hit.position += origin;
    return true;
}

bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) {
    path.Clear();
    const NavMeshData* mesh = Current();
    const Vector3 origin = Origin();
    if (!mesh || !mesh->CalculatePath(from - origin, to - origin, path)) return false;
    for (Vector3& corner : path.corners) corner += origin;
    return true;
}

bool Raycast(const Vector3& from, const Vector3& to, NavMeshHit& hit) {
    hit = {};
    const NavMeshData* mesh = Current();
    const Vector3 origin = Origin();
    if (!mesh) return false;
    const bool stopped = mesh->Raycast(from - origin, to - origin, hit);
    hit.position += origin;
    return stopped;
}

bool IsOnMesh(const Vector3& position, float tolerance) {
    const NavMeshData* mesh = Current();
    return mesh && mesh->IsOnMesh(position - Origin(), tolerance);
}

}  // namespace NavMesh

}  // namespace engine
