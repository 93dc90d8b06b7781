// Content loading: build list, scenes and prefabs. A scene is built in passes — expand prefabs,
// create detached objects, set fields, validate — and only a scene that passed them all is handed
// to the World. Any error discards what was built, so a bad file leaves the running game untouched.
#include "engine/content/content.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/registry.h"
#include "engine/core/services.h"
#include "engine/core/world.h"

namespace engine {

using nlohmann::json;

// Builds scenes and prefab instances from JSON as trees detached from the running World. Content
// reads build.json when constructed and hands out SceneBuilders; the holder calls Advance until
// Ready or Failed, then takes the objects with TakeRoots. Inside a builder the JSON becomes a flat
// list of Specs, the Specs become objects with one Record per component, and the Records get their
// field values only when all objects exist, so references may point forward. InstantiatePrefab
// runs such a builder to its end in one call, while Instantiate copies a live tree and reads no
// file.
std::string ContentError::ToString() const {
    std::string s = file;
    if (!objectPath.empty()) s += ": object \"" + objectPath + "\"";
    if (!component.empty()) s += (objectPath.empty() ? ": component " : ", component ") + component;
    if (!field.empty()) s += ", field \"" + field + "\"";
    s += ": " + message;
    return s;
}

namespace {

// Ends the expansion of a prefab that contains itself. The object limit below would not do for
// scene parts: a part that lists itself puts its objects at the top again, at object depth 1 each
// time, so only this count grows.
constexpr int kMaxPrefabDepth = 16;

// How deep objects may nest through "children" and prefab instances together. Deeper trees are refused
// at load rather than left to the recursion of expanding them and of every transform update after.
constexpr int kMaxObjectDepth = 24;

// Specs, Parts and Records hold bare pointers into doc_, instanceDoc_ and prefabs_, so those
// documents must not change once expanding has begun. The builder owns the detached objects under
// roots_ until TakeRoots. It passes itself to the field readers as their RefResolver, which is why
// the expansion data must still be there while fields are set.
class SceneBuilder final : public PendingScene, private RefResolver {
public:
    // A missing text is not reported here but by the first Advance. `names` is borrowed and must
    // outlive the builder.
    SceneBuilder(std::shared_ptr<AssetSource> assets, const NameTables* names, std::string file,
                 std::optional<std::string> text)
        : assets_(std::move(assets)), names_(names), file_(std::move(file)), text_(std::move(text)) {}

    // A builder for one prefab instance (runtime instantiation).
    static std::unique_ptr<SceneBuilder> ForPrefab(std::shared_ptr<AssetSource> assets,
                                                   const NameTables* names, std::string_view prefab) {
        // The text "{}" only carries the builder through the Read stage; StageExpand looks at
        // singlePrefab_ instead of the parsed document. "(instantiate)" is the file name that
        // errors about the instance itself will show.
        auto b = std::make_unique<SceneBuilder>(std::move(assets), names, "(instantiate)", std::string("{}"));
        b->singlePrefab_ = std::string(prefab);
        return b;
    }

    // Drops a load that was given up halfway. After TakeRoots the list of roots is empty, so
    // objects already handed over are not touched.
    ~SceneBuilder() override { Discard(); }

    // One work unit is one object created, one component's fields set, or the whole validation.
    // Create and Fields count their own units and use `continue` to skip the shared decrement at
    // the bottom. With 10 units, 4 objects and 4 components, Create leaves 6, Fields leaves 2 and
    // Validate leaves 1, so the load is done in that call.
    float Advance(int workUnits) override {
        while (workUnits > 0 && !Ready() && !Failed()) {
            switch (stage_) {
                // Reading the file and expanding its prefabs each happen in one go: each takes a
                // frame's whole share, so a load spread over frames keeps every frame short.
                case Stage::Read:
                    StageRead();
                    return Progress();
                case Stage::Expand:
                    StageExpand();
                    return Progress();
                case Stage::Create:
                    while (workUnits > 0 && cursor_ < specs_.size() && !Failed()) {
                        CreateObject(cursor_++);
                        --workUnits;
                    }
                    // Checked after the inner loop so that an empty list also moves on, and so
                    // that leftover units go to the next stage in the same call. The cursor
                    // restarts because it counts records from here on.
                    if (cursor_ >= specs_.size() && !Failed()) {
                        stage_ = Stage::Fields;
                        cursor_ = 0;
                    }
                    continue;
                case Stage::Fields:
                    while (workUnits > 0 && cursor_ < records_.size() && !Failed()) {
                        ApplyRecord(records_[cursor_++]);
                        --workUnits;
                    }
                    if (cursor_ >= records_.size() && !Failed()) {
                        // Overrides run in one go, whatever units are left, and only when the last
                        // component has its own values; earlier, those values would overwrite
                        // them. They also have to come before Validate, which must see the final
                        // values.
                        ApplyOverrides();
                        if (!Failed()) stage_ = Stage::Validate;
                        cursor_ = 0;
                    }
                    continue;
                case Stage::Validate:
                    StageValidate();
                    break;
                case Stage::Done:
                case Stage::Failed:
                    break;
            }
            --workUnits;
        }
        return Progress();
    }

    bool Ready() const override { return stage_ == Stage::Done; }
    bool Failed() const override { return stage_ == Stage::Failed; }
    const std::string& Error() const override { return errorText_; }
    std::vector<GameObject*> TakeRoots() override {
        // Ownership passes to the caller. The explicit clear matters because a moved-from vector
        // has no promised content, and the destructor would discard whatever was left in it.
        std::vector<GameObject*> roots = std::move(roots_);
        roots_.clear();
        return roots;
    }

private:
    enum class Stage { Read, Expand, Create, Fields, Validate, Done, Failed };

    // One object to be created. A spec is added before its children, so `parent` is smaller than
    // the spec's own index, and CreateObject relies on that. Links are indexes, not pointers,
    // because the list moves as it grows. `file` and `path` tell errors where the definition was
    // written.
    struct Spec {
        const json* def = nullptr;       // the object's own definition
        const json* instance = nullptr;  // the prefab instance that placed it, for a prefab's root
        std::string instanceFile;        // the file that holds `instance`
        int parent = -1;
        int prefabRoot = -1;  // spec of the prefab root whose file defines this object; -1 in the scene
        int depth = 1;        // 1 for a root
        std::string file;
        std::string path;
        GameObject* object = nullptr;
    };
    // One placed scene part. The specs from firstSpec up to, but not including, endSpec are its
    // objects with all their descendants.
    struct Part {
        const json* instance;  // {"prefab": ..., "overrides": ...}
        std::string file;      // the file that places the part
        size_t firstSpec, endSpec;
    };
    // A component that has been added but not yet filled in. `def` is its whole JSON object,
    // "type" key included, and `spec` is the index of the object that carries it.
    struct Record {
        Component* component;
        const json* def;
        int spec;
        std::string typeName;
    };

    // Each stage has a fixed share of the bar: with 30 of 60 objects created the result is 0.1 +
    // 0.5 * 0.5 = 0.35. An empty list counts as complete, which also avoids dividing by zero. A
    // failed load reports 0, so callers must ask Failed() and not wait for 1.
    float Progress() const {
        switch (stage_) {
            case Stage::Read:
                return 0.0f;
            case Stage::Expand:
                return 0.05f;
            case Stage::Create:
                return 0.1f + 0.5f * (specs_.empty() ? 1.0f : float(cursor_) / float(specs_.size()));
            case Stage::Fields:
                return 0.6f + 0.35f * (records_.empty() ? 1.0f : float(cursor_) / float(records_.size()));
            case Stage::Validate:
                return 0.95f;
            case Stage::Done:
                return 1.0f;
            case Stage::Failed:
                return 0.0f;
        }
        return 0.0f;
    }

    void Fail(ContentError e) {
        // The first error is the one kept; later ones are usually its consequences.
        if (Failed()) return;
        error_ = std::move(e);
        errorText_ = error_.ToString();
        stage_ = Stage::Failed;
        // Takes the built objects away at once and empties records_. After any Fail the caller
        // must therefore return without using the object or the record it was working on.
        Discard();
    }
    void Fail(const std::string& file, const std::string& path, const std::string& message) {
        Fail(ContentError{file, path, {}, {}, message});
    }

    // Only the roots are given back to the World; the other objects hang below them. The object
    // pointers in the specs are cleared because they would dangle. A builder may outlive the
    // World, and then there is nothing to give the objects back to.
    void Discard() {
        World* w = World::CurrentOrNull();
        if (!w) return;
        for (GameObject* r : roots_) w->DiscardDetached(r);
        roots_.clear();
        for (Spec& s : specs_) s.object = nullptr;
        records_.clear();
    }

    void StageRead() {
        if (!text_) {
            Fail(file_, {}, "the file is missing or cannot be read");
            return;
        }
        std::string error;
        if (!ParseJson(*text_, doc_, error)) {
            Fail(file_, {}, error);
            return;
        }
        // The parsed document holds everything from here on, so the raw text need not stay in
        // memory for the rest of the load.
        text_.reset();
        stage_ = Stage::Expand;
    }

    void StageExpand() {
        if (singlePrefab_) {
            // A run-time instance is written as the JSON a scene would use, so it follows the same
            // path as a placed one. It has to be a member because the root's spec keeps a pointer
            // to it.
            instanceDoc_ = json{{"prefab", *singlePrefab_}};
            Expand(instanceDoc_, -1, file_, {}, -1, 0);
        } else {
            if (!doc_.is_object()) {
                Fail(file_, {},
                     std::string("expected an object with \"objects\", got ") + JsonKindName(doc_));
                return;
            }
            // Unknown keys are refused instead of skipped, so that a misspelled "objects" is named
            // in the error.
            for (auto it = doc_.begin(); it != doc_.end(); ++it) {
                if (it.key() != "objects") {
                    Fail(file_, {}, "unknown key \"" + it.key() + "\" (a scene has \"objects\")");
                    return;
                }
            }
            const auto objects = doc_.find("objects");
            if (objects == doc_.end() || !objects->is_array()) {
                Fail(file_, {}, "expected \"objects\": a list of objects");
                return;
            }
            for (const json& o : *objects) {
                Expand(o, -1, file_, {}, -1, 0);
                if (Failed()) return;
            }
        }
        if (!Failed()) stage_ = Stage::Create;
    }

    // Parses each prefab once per builder, however often it is placed. A missing file or a bad
    // name is blamed on the file that placed the prefab, an error inside the prefab on the
    // prefab's own file. Null means that Fail has already been called.
    const json* LoadPrefab(const std::string& name, const std::string& fromFile, const std::string& path) {
        auto it = prefabs_.find(name);
        if (it != prefabs_.end()) return &it->second;
        const std::string file = "prefabs/" + name + ".json";
        // The check is on the full path: "../x" becomes "prefabs/../x.json" and is refused, while
        // "ui/button" passes and names a file in a subfolder.
        if (!IsSafeAssetPath(file)) {
            Fail(ContentError{
                fromFile, path, {}, "prefab", "prefab name \"" + name + "\" is not a plain name"});
            return nullptr;
        }
        auto text = assets_->ReadText(file);
        if (!text) {
            Fail(ContentError{
                fromFile, path, {}, "prefab", "no prefab \"" + name + "\" (" + file + " is missing)"});
            return nullptr;
        }
        json parsed;
        std::string error;
        if (!ParseJson(*text, parsed, error)) {
            Fail(file, {}, error);
            return nullptr;
        }
        if (!parsed.is_object()) {
            Fail(file, {}, std::string("a prefab is one object, got ") + JsonKindName(parsed));
            return nullptr;
        }
        return &prefabs_.emplace(name, std::move(parsed)).first->second;
    }

    // Falls back to a default instead of failing, so that it can be used to build paths for
    // errors. A name that is not a string is reported later by ApplyObjectKeys.
    static std::string NameOf(const json& def) {
        auto n = def.find("name");
        return (n != def.end() && n->is_string()) ? n->get<std::string>() : std::string("GameObject");
    }

    // Adds the spec for `def` and then, depth first, those of its children. `depth` counts the
    // prefabs entered so far, not object levels, and `prefabRoot` is the spec whose paths the
    // definition speaks. Take a scene object A with a prefab instance P under it, and B inside the
    // prefab's file: A is spec 0 with prefabRoot -1, P is spec 1 with prefabRoot -1, and B is spec
    // 2 with parent 1 and prefabRoot 1.
    void Expand(const json& def, int parent, const std::string& file, const std::string& parentPath,
                int prefabRoot, int depth) {
        if (!def.is_object()) {
            // An entry of the parent's "children", or of the scene's own "objects" list.
            Fail(ContentError{file,
                              parentPath,
                              {},
                              parent < 0 ? "objects" : "children",
                              std::string("each entry must be an object, got ") + JsonKindName(def)});
            return;
        }
        // Comes from the parent's spec, so it keeps counting through prefab borders: a root is at
        // 1, its child at 2, and an object at 25 is refused.
        const int objectDepth = parent < 0 ? 1 : specs_[static_cast<size_t>(parent)].depth + 1;
        if (objectDepth > kMaxObjectDepth) {
            Fail(ContentError{file,
                              parentPath,
                              {},
                              "children",
                              "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels"});
            return;
        }
        Spec spec;
        spec.parent = parent;
        spec.prefabRoot = prefabRoot;
        spec.depth = objectDepth;
        const auto prefabKey = def.find("prefab");
        if (prefabKey != def.end()) {
            // Used only in messages; the prefab is not loaded yet, so an instance without a name
            // of its own shows the default one.
            const std::string guessPath = parentPath.empty() ? NameOf(def) : parentPath + "/" + NameOf(def);
            if (!prefabKey->is_string()) {
                const std::string problem =
                    std::string("must be a prefab name (a string), got ") + JsonKindName(*prefabKey);
                Fail(ContentError{file, guessPath, {}, "prefab", problem});
                return;
            }
            if (depth >= kMaxPrefabDepth) {
                Fail(file, guessPath,
                     "prefabs nest deeper than " + std::to_string(kMaxPrefabDepth) +
                         " levels (does a prefab contain itself?)");
                return;
            }
            const json* prefab = LoadPrefab(prefabKey->get<std::string>(), file, guessPath);
            if (!prefab) return;
            // The key "objects" is what tells a scene part from a prefab of one object.
            if (prefab->contains("objects")) {
                ExpandPart(def, *prefab, "prefabs/" + prefabKey->get<std::string>() + ".json", parent, file,
                           guessPath, prefabRoot, depth);
                return;
            }
            // Checked here, before any object exists, against the keys an instance may carry.
            for (auto it = def.begin(); it != def.end(); ++it) {
                static const char* allowed[] = {"prefab", "name",      "tag",       "layer",
                                                "active", "transform", "overrides", "children"};
                if (std::find_if(std::begin(allowed), std::end(allowed),
                                 [&](const char* k) { return it.key() == k; }) == std::end(allowed)) {
                    Fail(file, guessPath, "unknown key \"" + it.key() + "\" on a prefab instance");
                    return;
                }
            }
            spec.def = prefab;
            spec.instance = &def;
            spec.instanceFile = file;
            spec.file = "prefabs/" + prefabKey->get<std::string>() + ".json";
            // The instance's name wins over the prefab's, and the paths of everything below are
            // built from it.
            const std::string name = def.contains("name") ? NameOf(def) : NameOf(*prefab);
            spec.path = parentPath.empty() ? name : parentPath + "/" + name;
            const int index = static_cast<int>(specs_.size());
            specs_.push_back(spec);
            // Copies: specs_ grows (and moves) while the children expand.
            const std::string prefabFile = spec.file, path = spec.path;
            // The prefab's children are read in the prefab's file, with this spec as the root of
            // their paths. They come before the children the instance adds, which keep the scope
            // of the file that placed it.
            ExpandChildren(*prefab, index, prefabFile, path, index, depth + 1);
            if (Failed()) return;
            // Children added by the instance belong to the scene's file.
            ExpandChildren(def, index, file, path, prefabRoot, depth + 1);
            return;
        }
        spec.def = &def;
        spec.file = file;
        const std::string name = NameOf(def);
        spec.path = parentPath.empty() ? name : parentPath + "/" + name;
        const int index = static_cast<int>(specs_.size());
        specs_.push_back(spec);
        const std::string path = spec.path;
        // `depth` is passed on unchanged because no prefab was entered.
        ExpandChildren(def, index, file, path, prefabRoot, depth);
    }

    // A scene part: a prefab of several root objects ({"objects": [...]}) that scenes share, as if
    // its objects were written in the scene itself (their references are scene paths). The instance
    // may only override fields, by "RootName/Path/Type".
    void ExpandPart(const json& def, const json& part, const std::string& partFile, int parent,
                    const std::string& file, const std::string& path, int prefabRoot, int depth) {
        // The part's objects become roots of the scene, so there is no place for them under a
        // parent or within a prefab's own tree.
        if (parent >= 0 || prefabRoot >= 0) {
            Fail(file, path,
                 "a scene part (" + partFile + ") is placed at the top of a scene, not inside an object");
            return;
        }
        for (auto it = def.begin(); it != def.end(); ++it) {
            if (it.key() != "prefab" && it.key() != "overrides") {
                Fail(file, path, "unknown key \"" + it.key() + "\" on a scene part (it takes \"overrides\")");
                return;
            }
        }
        const auto objects = part.find("objects");
        // `objects` is used without a check for end() because Expand comes here only when the key
        // is present.
        if (part.size() != 1 || !objects->is_array()) {
            Fail(partFile, {}, "a scene part is {\"objects\": [objects]} and nothing else");
            return;
        }
        Part record{&def, file, specs_.size(), 0};
        for (const json& o : *objects) {
            // No parent, an empty path and scope -1 make these the same as objects listed in the
            // scene; only the file for errors and the prefab depth differ.
            Expand(o, -1, partFile, {}, -1, depth + 1);
            if (Failed()) return;
        }
        record.endSpec = specs_.size();
        // Recorded after its objects are expanded, so a part placed inside this one is already in
        // the list. Overrides run in list order, which lets the outer part's values replace the
        // inner one's.
        parts_.push_back(record);
    }

    void ExpandChildren(const json& def, int parent, const std::string& file, const std::string& path,
                        int prefabRoot, int depth) {
        const auto children = def.find("children");
        if (children == def.end()) return;
        if (!children->is_array()) {
            Fail(file, path, "\"children\" must be a list of objects");
            return;
        }
        // Stops at the first failure, because by then the builder has dropped its objects.
        for (const json& c : *children) {
            Expand(c, parent, file, path, prefabRoot, depth);
            if (Failed()) return;
        }
    }

    static bool ReadVec3(const json& j, double bound, Vector3& out) {
        if (!j.is_array() || j.size() != 3) return false;
        for (size_t i = 0; i < 3; ++i) {
            if (!j[i].is_number()) return false;
            const double d = j[i].get<double>();
            // Written as "not inside the range" so that a NaN, which fails both comparisons, is
            // refused too. `out` may be half filled when this returns false.
            if (!(d >= -bound && d <= bound)) return false;
            out[static_cast<int>(i)] = static_cast<float>(d);
        }
        return true;
    }

    // Object-level keys of a definition (name, tag, layer, active, transform), checked and applied.
    bool ApplyObjectKeys(const json& def, GameObject* go, const std::string& file, const std::string& path,
                         bool isInstance) {
        for (auto it = def.begin(); it != def.end(); ++it) {
            const std::string& k = it.key();
            const json& v = it.value();
            // Reports the key at hand and returns false, so that a check can fail and leave in one
            // statement.
            auto bad = [&](const char* expected) {
                Fail(ContentError{
                    file, path, {}, k, std::string("expected ") + expected + ", got " + detail::Describe(v)});
                return false;
            };
            if (k == "name") {
                if (!v.is_string()) return bad("a string");
                go->SetName(v.get<std::string>());
            } else if (k == "tag") {
                if (!v.is_string()) return bad("a string");
                go->SetTag(v.get<std::string>());
            } else if (k == "layer") {
                int layer = 0;
                std::string err;
                if (!names_->ResolveLayer(v, layer, &err)) {
                    Fail(ContentError{file, path, {}, k, err});
                    return false;
                }
                go->SetLayer(layer);
            } else if (k == "active") {
                if (!v.is_boolean()) return bad("true or false");
                go->SetActive(v.get<bool>());
            } else if (k == "transform") {
                if (!v.is_object()) return bad("an object with position, rotation and scale");
                // Only the keys that are written get set. An instance that gives just a position
                // therefore keeps the prefab's rotation and scale.
                for (auto t = v.begin(); t != v.end(); ++t) {
                    Vector3 vec;
                    const std::string field = "transform." + t.key();
                    if (t.key() != "position" && t.key() != "rotation" && t.key() != "scale") {
                        Fail(ContentError{file,
                                          path,
                                          {},
                                          field,
                                          "unknown key (a transform has position, rotation, scale)"});
                        return false;
                    }
                    // Scale has a bound of its own; position and rotation share the general one.
                    const double bound = t.key() == "scale" ? kMaxTransformScale : kMaxContentMagnitude;
                    if (!ReadVec3(t.value(), bound, vec)) {
                        Fail(ContentError{file,
                                          path,
                                          {},
                                          field,
                                          "expected a list of 3 numbers from " + DescribeJson(-bound) +
                                              " to " + DescribeJson(bound) + ", got " +
                                              detail::Describe(t.value())});
                        return false;
                    }
                    if (t.key() == "position")
                        go->transform()->SetLocalPosition(vec);
                    else if (t.key() == "rotation")
                        go->transform()->SetLocalEulerAngles(vec);
                    else
                        go->transform()->SetLocalScale(vec);
                }
            } else if (k == "components" || k == "children") {
                // Both keys are accepted here but dealt with elsewhere: children already have
                // their own specs, and CreateObject reads the components.
                if (isInstance && k == "components") {
                    Fail(ContentError{
                        file, path, {}, k, "a prefab instance changes components through \"overrides\""});
                    return false;
                }
            } else if (isInstance && (k == "prefab" || k == "overrides")) {
            } else {
                Fail(ContentError{file, path, {}, {}, "unknown key \"" + k + "\""});
                return false;
            }
        }
        return true;
    }

    // Makes the object, applies its own keys and adds its components without their field values.
    // Specs are handled in order, so the parent's object is already there. The new object is put
    // into roots_ or under its parent before anything can fail, so Discard reaches it in any case.
    void CreateObject(size_t index) {
        Spec& spec = specs_[index];
        World& world = World::Current();
        GameObject* go = world.CreateDetached(NameOf(*spec.def));
        spec.object = go;
        if (spec.parent < 0)
            roots_.push_back(go);
        else
            go->transform()->SetParent(specs_[static_cast<size_t>(spec.parent)].object->transform(), false);
        if (!ApplyObjectKeys(*spec.def, go, spec.file, spec.path, false)) return;
        if (spec.instance) {
            // The instance's keys go on after the prefab's, so what the instance states wins and
            // what it leaves out stays as the prefab has it.
            if (!ApplyObjectKeys(*spec.instance, go, InstanceFile(index), spec.path, true)) return;
        }
        const auto comps = spec.def->find("components");
        if (comps == spec.def->end()) return;
        if (!comps->is_array()) {
            Fail(ContentError{spec.file, spec.path, {}, "components", "expected a list of components"});
            return;
        }
        for (const json& c : *comps) {
            if (!c.is_object()) {
                Fail(ContentError{spec.file,
                                  spec.path,
                                  {},
                                  {},
                                  std::string("a component must be an object, got ") + JsonKindName(c)});
                return;
            }
            const auto type = c.find("type");
            if (type == c.end() || !type->is_string()) {
                Fail(ContentError{
                    spec.file, spec.path, {}, "type", "every component needs \"type\": a type name"});
                return;
            }
            const std::string typeName = type->get<std::string>();
            // Type names come from content, so one that is not registered is a content error and
            // fails the load.
            const TypeInfo* info = TypeRegistry::Get().Find(typeName);
            if (!info) {
                Fail(ContentError{
                    spec.file, spec.path, typeName, {}, "unknown component type \"" + typeName + "\""});
                return;
            }
            // A type without a factory cannot be made from its name, and an object already has its
            // Transform, which is set through the "transform" key.
            if (!info->factory || info->IsA(&Transform::StaticType())) {
                Fail(ContentError{
                    spec.file, spec.path, typeName, {}, "this type cannot be added as a component"});
                return;
            }
            // The fields wait for the next stage, since a reference among them may name an object
            // that has not been created yet.
            Component* comp = go->AddComponent(*info);
            records_.push_back({comp, &c, static_cast<int>(index), typeName});
        }
    }

    // The file that holds a prefab instance's own keys: the file of whatever placed it.
    std::string InstanceFile(size_t index) const { return specs_[index].instanceFile; }

    // Sets the listed fields on one component and stops at the first bad one. Values set before
    // that stay, which does no harm since Fail discards the whole build. `skipType` is for
    // component definitions, where "type" picks the class; in an override the same key would be
    // looked up as a field.
    bool ApplyFields(Component* comp, const json& fields, const std::string& file, const std::string& path,
                     const std::string& typeName, int scope, bool skipType) {
        const TypeInfo& type = comp->Type();
        // FindObject is called back from within f->Read and takes no scope of its own, so it reads
        // this member. It must be set before the first field is read.
        scope_ = scope;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (skipType && it.key() == "type") continue;
            const FieldInfo* f = type.FindField(it.key());
            if (!f) {
                Fail(ContentError{file, path, typeName, it.key(), "no such field on " + typeName});
                return false;
            }
            std::string err;
            // Layer masks and pool entries may be written by name; the field reads the number.
            json named;
            bool resolved = false;
            // Names are looked up only for fields that read an int; any other field is Plain,
            // whatever it is called.
            const auto kind = f->expected == FieldCodec<int>::Expected() ? NameTables::KindOf(it.key())
                                                                         : NameTables::FieldKind::Plain;
            // `resolved` tells whether `named` now holds the number for a name; otherwise the
            // value goes to the field as written.
            if (!names_->ResolveField(kind, it.value(), named, resolved, &err) ||
                !f->Read(comp, resolved ? named : it.value(), this, &err)) {
                Fail(ContentError{file, path, typeName, it.key(), err});
                return false;
            }
        }
        return true;
    }

    // Gives a component the values from its own definition. With A as spec 0, a prefab instance P
    // as spec 1 and B from the prefab's file as spec 2, the paths of P and B start at spec 1, and
    // those of A are scene paths with scope -1.
    void ApplyRecord(const Record& r) {
        const Spec& spec = specs_[static_cast<size_t>(r.spec)];
        // A prefab root's own components live in the prefab's file and speak its paths.
        const int scope = spec.instance ? r.spec : spec.prefabRoot;
        ApplyFields(r.component, *r.def, spec.file, spec.path, r.typeName, scope, true);
    }

    void ApplyOverrides() {
        for (size_t i = 0; i < specs_.size() && !Failed(); ++i) {
            const Spec& spec = specs_[i];
            // Only the root of a placed prefab has an instance, so plain objects and the prefab's
            // inner objects are passed over.
            if (!spec.instance) continue;
            const auto ov = spec.instance->find("overrides");
            if (ov == spec.instance->end()) continue;
            const std::string file = InstanceFile(i);
            if (!ov->is_object()) {
                Fail(ContentError{
                    file, spec.path, {}, "overrides", "expected an object of \"Path/Type\": {fields}"});
                return;
            }
            for (auto it = ov->begin(); it != ov->end(); ++it) {
                const std::string& key = it.key();
                // Split at the last slash: "Arm/Hand/Collider" is the component Collider on the
                // object "Arm/Hand" below the prefab root. A key without a slash names a component
                // on the root itself.
                const size_t slash = key.rfind('/');
                const std::string objPath = slash == std::string::npos ? std::string() : key.substr(0, slash);
                const std::string typeName = slash == std::string::npos ? key : key.substr(slash + 1);
                const std::string fullPath = objPath.empty() ? spec.path : spec.path + "/" + objPath;
                Transform* t =
                    objPath.empty() ? spec.object->transform() : spec.object->transform()->Find(objPath);
                // Overrides speak the language of the file they are in.
                if (!ApplyOverride(t, typeName, it.value(), file, fullPath, spec.prefabRoot)) return;
            }
        }
        // A scene part's overrides come last: the scene that places the part has the final word.
        for (const Part& part : parts_) {
            const auto ov = part.instance->find("overrides");
            if (ov == part.instance->end()) continue;
            auto refuse = [&](const std::string& type, const char* message) {
                Fail(ContentError{part.file, {}, type, "overrides", message});
            };
            if (!ov->is_object()) return refuse({}, "expected an object of \"RootName/Path/Type\": {fields}");
            for (auto it = ov->begin(); it != ov->end(); ++it) {
                const std::string& key = it.key();
                const size_t slash = key.rfind('/');
                // A part has no single root that a bare type name could mean, so the object must
                // be given.
                if (slash == std::string::npos)
                    return refuse(key,
                                  "an override of a scene part names its object: \"RootName/Path/Type\"");
                const std::string objPath = key.substr(0, slash), typeName = key.substr(slash + 1);
                Transform* t = PartObject(part, objPath);
                // Scope -1 makes the references in these values scene paths, and errors name the
                // file that places the part.
                if (!ApplyOverride(t, typeName, it.value(), part.file, objPath, -1)) return;
            }
        }
    }

    // Changes a component that is already there and does not add one. A null `t` means that the
    // path before the type name led nowhere. False means that Fail has been called and the caller
    // must stop.
    bool ApplyOverride(Transform* t, const std::string& typeName, const json& fields, const std::string& file,
                       const std::string& fullPath, int scope) {
        auto refuse = [&](const char* message) {
            Fail(ContentError{file, fullPath, typeName, {}, message});
            return false;
        };
        if (!t) return refuse("override names an object the prefab does not have");
        // An unregistered type and a component the object lacks end in the same message, as both
        // leave `comp` null.
        const TypeInfo* info = TypeRegistry::Get().Find(typeName);
        Component* comp = info ? t->gameObject()->GetComponent(*info) : nullptr;
        if (!comp) return refuse("override names a component the object does not have");
        if (!fields.is_object()) return refuse("an override is an object of field values");
        return ApplyFields(comp, fields, file, fullPath, typeName, scope, false);
    }

    // The object at `path` ("RootName/Child") among a scene part's own objects.
    Transform* PartObject(const Part& part, const std::string& path) const {
        const size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        // Looks only at the part's own specs, so a root of the same name elsewhere in the scene is
        // not taken. The first root that matches decides: if the rest of the path is not found
        // below it, the answer is null and no further root is tried.
        for (size_t i = part.firstSpec; i < part.endSpec; ++i) {
            const Spec& spec = specs_[i];
            if (spec.parent >= 0 || spec.object->name() != root) continue;
            if (slash == std::string::npos) return spec.object->transform();
            return spec.object->transform()->Find(path.substr(slash + 1));
        }
        return nullptr;
    }

    void StageValidate() {
        // Runs over all components in one go. A component may check one field against another, so
        // this has to wait until definitions and overrides are both in.
        for (const Record& r : records_) {
            std::string err;
            if (!r.component->Validate(err)) {
                const Spec& spec = specs_[static_cast<size_t>(r.spec)];
                Fail(ContentError{spec.file, spec.path, r.typeName, {}, err});
                return;
            }
        }
        // The only way to Done, so Ready() means that each component was accepted.
        stage_ = Stage::Done;
    }

    // RefResolver: paths are scene paths, or inside a prefab's own file, paths from the prefab root.
    GameObject* FindObject(std::string_view path, std::string* error) override {
        // A path from the root ("/Player/Camera") names an object of the scene even inside a prefab.
        const bool absolute = !path.empty() && path.front() == '/';
        // A relative path inside a prefab is looked up only below that prefab's root and does not
        // fall back to the scene. An empty path or "." is the root itself.
        if (scope_ >= 0 && !absolute) {
            GameObject* root = specs_[static_cast<size_t>(scope_)].object;
            if (path.empty() || path == ".") return root;
            if (Transform* t = root->transform()->Find(path)) return t->gameObject();
            *error = "no object \"" + std::string(path) + "\" inside the prefab";
            return nullptr;
        }
        std::string_view p = path;
        while (!p.empty() && p.front() == '/') p.remove_prefix(1);
        const size_t slash = p.find('/');
        const std::string_view first = p.substr(0, slash);
        const std::string_view rest =
            slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        // Roots may share a name, so when the rest of the path is not found under one, the search
        // goes on with the next.
        for (GameObject* r : roots_) {
            if (r->name() != first) continue;
            if (rest.empty()) return r;
            if (Transform* t = r->transform()->Find(rest)) return t->gameObject();
        }
        // A prefab made at run time may name objects of the running scene.
        if (absolute) {
            // Only for paths with a leading '/'. The builder's own roots were tried first, so a
            // scene being loaded prefers its own object to one of the same path in the running
            // scene.
            if (GameObject* live = World::Current().FindByPath(p, true)) return live;
        }
        *error = "no object \"" + std::string(path) + "\" in the scene";
        return nullptr;
    }

    bool AssetExists(std::string_view path) override { return assets_->Exists(path); }

    std::shared_ptr<AssetSource> assets_;
    const NameTables* names_;
    std::string file_;
    std::optional<std::string> text_;
    // Set only by ForPrefab; having a value is what sends StageExpand down the single-prefab
    // branch.
    std::optional<std::string> singlePrefab_;
    json doc_;
    json instanceDoc_;
    std::map<std::string, json> prefabs_;  // node-based: pointers into it stay valid
    // Grows only during Expand; after that references to its elements stay valid.
    std::vector<Spec> specs_;
    std::vector<Part> parts_;
    std::vector<Record> records_;
    // The top objects, still detached, owned by the builder until TakeRoots or Discard.
    std::vector<GameObject*> roots_;
    // The next spec in the Create stage, the next record in the Fields stage.
    size_t cursor_ = 0;
    // The spec whose object relative paths start from, or -1 for the scene; valid only while
    // ApplyFields runs.
    int scope_ = -1;
    Stage stage_ = Stage::Read;
    ContentError error_;
    std::string errorText_;
};

}  // namespace

// Reads the build list and the name tables. Nothing is thrown to report a bad file: the reason
// goes into buildError_ and the scene list stays or becomes empty. `assets` must not be null,
// since it is used at once.
Content::Content(std::shared_ptr<AssetSource> assets) : assets_(std::move(assets)) {
    auto text = assets_->ReadText("build.json");
    if (!text) {
        buildError_ = "build.json: the file is missing or cannot be read";
        return;
    }
    json doc;
    std::string error;
    if (!ParseJson(*text, doc, error)) {
        buildError_ = "build.json: " + error;
        return;
    }
    const auto scenes = doc.is_object() ? doc.find("scenes") : doc.end();
    if (!doc.is_object() || scenes == doc.end() || !scenes->is_array()) {
        buildError_ = "build.json: expected {\"scenes\": [scene names in build order]}";
        return;
    }
    for (const json& s : *scenes) {
        // The string test has to come first, because get<std::string>() throws on other kinds. A
        // name such as "ui/Main" is refused even though it is a valid asset path.
        if (!s.is_string() || !IsSafeAssetPath(s.get<std::string>()) ||
            s.get<std::string>().find('/') != std::string::npos) {
            // Earlier entries have all been added, so the size of the list is the index of the bad
            // one: a wrong third entry is reported as entry 2.
            buildError_ = "build.json: scene entry " + std::to_string(scenes_.size()) +
                          " must be a plain scene name, got " + detail::Describe(s);
            // Half a list would give some scenes an index and lose the others, so none are kept.
            scenes_.clear();
            return;
        }
        if (BuildIndexOf(s.get<std::string>()) >= 0) {
            buildError_ = "build.json: scene \"" + s.get<std::string>() + "\" is listed twice";
            scenes_.clear();
            return;
        }
        scenes_.push_back(s.get<std::string>());
    }
    // Scene files may use the names from these tables, so without them no scene is offered.
    if (!names_.Read(*assets_, &buildError_)) scenes_.clear();
}

// An index outside the list gives an empty string.
std::string Content::SceneNameAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) return {};
    return scenes_[static_cast<size_t>(buildIndex)];
}

// Compares exactly and returns -1 for a scene that is not listed; the constructor uses this to
// find duplicates.
int Content::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i] == name) return static_cast<int>(i);
    return -1;
}

// Reads the file at once but parses nothing yet. The name is not compared with the build list, and
// a missing file still gives a builder, one that fails on its first Advance. The builder points to
// names_, so this Content must outlive it.
std::unique_ptr<PendingScene> Content::Begin(std::string_view name) {
    const std::string file = "scenes/" + std::string(name) + ".json";
    return std::make_unique<SceneBuilder>(assets_, &names_, file, assets_->ReadText(file));
}

std::unique_ptr<PendingScene> Content::BeginFromText(std::string text, std::string file) {
    return std::make_unique<SceneBuilder>(assets_, &names_, std::move(file), std::move(text));
}

// Builds the prefab within this call and returns null, with the reason logged, when it fails. The
// loop is needed in spite of the huge budget, since reading and expanding each end an Advance; the
// third call does the rest.
GameObject* Content::InstantiatePrefab(std::string_view prefabName, GameObject* parent, bool active) {
    auto builder = SceneBuilder::ForPrefab(assets_, &names_, prefabName);
    while (!builder->Ready() && !builder->Failed()) builder->Advance(1 << 30);
    if (builder->Failed()) {
        Log::Error("Instantiate prefab \"", prefabName, "\" failed: ", builder->Error());
        return nullptr;
    }
    // Must happen while the builder still lives, as its destructor discards the roots it holds.
    std::vector<GameObject*> roots = builder->TakeRoots();
    // Switched off before it joins the world, so an inactive copy never wakes until it is used.
    if (!active)
        for (GameObject* root : roots) root->SetActive(false);
    World& w = World::Current();
    w.AttachRoots(roots, w.ActiveScene().handle);
    // A scene part can yield several roots; the first is the one that goes under `parent` and is
    // returned.
    if (parent && !roots.empty()) roots.front()->transform()->SetParent(parent->transform(), false);
    return roots.empty() ? nullptr : roots.front();
}

namespace {

// Resolves the paths that field getters write: paths inside the original tree go to the copies.
class CloneResolver final : public RefResolver {
public:
    std::vector<std::pair<std::string, GameObject*>> copies;  // original's path -> its copy
    GameObject* FindObject(std::string_view path, std::string* error) override {
        // Two siblings of the same name share a path, and the one listed first is taken.
        for (const auto& [p, copy] : copies)
            if (p == path) return copy;
        // A path outside the copied tree leads to the live object, so the copy refers to the same
        // one as the original.
        GameObject* live = World::Current().FindByPath(path, true);
        if (!live) *error = "no object \"" + std::string(path) + "\"";
        return live;
    }
    // The paths were written by the getters of live components, not by hand in a file, so they are
    // not checked again.
    bool AssetExists(std::string_view) override { return true; }
};

// Copies each field by writing it to JSON and reading it back, which turns references into paths
// that the resolver can point at the copies. The walk up `base` brings in inherited fields. Unlike
// in a scene load, a field that fails is logged and the others are still copied.
void CopyFields(const TypeInfo* type, const Component* from, Component* to, CloneResolver& resolver) {
    for (const TypeInfo* t = type; t; t = t->base) {
        for (const FieldInfo& f : t->fields) {
            json value;
            f.get(from, value);
            std::string error;
            if (!f.set(to, value, &resolver, &error))
                Log::Error("Instantiate: ", type->name, ".", f.name, " on \"", to->gameObject()->Path(),
                           "\" was not copied: ", error);
        }
    }
}

}  // namespace

// Copies a live tree in three passes: the objects, then their components, then the field values.
// Values come last because a reference may name any object of the tree, and its copy has to exist
// by then. Returns null for a null original.
GameObject* Instantiate(GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    World& world = World::Current();
    // The tree breadth first, so every parent comes before its children; each keeps its parent's index.
    std::vector<GameObject*> originals{original};
    // The root's entry is a filler that is not read. For a root R with children A and B, and C
    // under A, the order is R, A, B, C and the indexes are 0, 0, 0, 1.
    std::vector<size_t> parentIndex{0};
    // The list grows while it is walked, so the loop goes by index and reads the size anew each
    // time; iterators would be invalidated.
    for (size_t i = 0; i < originals.size(); ++i) {
        for (Transform* c : originals[i]->transform()->children()) {
            originals.push_back(c->gameObject());
            parentIndex.push_back(i);
        }
    }
    CloneResolver resolver;
    std::vector<GameObject*> copies;
    for (size_t i = 0; i < originals.size(); ++i) {
        GameObject* o = originals[i];
        GameObject* c = world.CreateDetached(o->name());
        c->SetTag(o->tag());
        c->SetLayer(o->layer());
        c->SetActive(o->activeSelf());
        Transform* ot = o->transform();
        c->transform()->SetLocalPosition(ot->localPosition());
        c->transform()->SetLocalRotation(ot->localRotation());
        c->transform()->SetLocalScale(ot->localScale());
        if (i > 0) c->transform()->SetParent(copies[parentIndex[i]]->transform(), false);
        copies.push_back(c);
        // Stored under the original's path, since that is what the getters write for a reference
        // to it.
        resolver.copies.emplace_back(o->Path(), c);
    }
    std::vector<std::pair<const Component*, Component*>> pairs;
    for (size_t i = 0; i < originals.size(); ++i) {
        for (const auto& comp : originals[i]->components()) {
            // The Transform was copied with the object above, and a component on its way out is
            // not brought back to life in the copy.
            if (comp->IsDestroying() || comp->Type().IsA(&Transform::StaticType())) continue;
            if (!comp->Type().factory) continue;
            Component* copy = copies[i]->AddComponent(comp->Type());
            pairs.emplace_back(comp.get(), copy);
        }
    }
    for (auto& [from, to] : pairs) CopyFields(&from->Type(), from, to, resolver);
    GameObject* root = copies.front();
    // Under a parent, the local values copied above stay as they are. Without one, the original's
    // world position and rotation take their place, while the scale stays the local one.
    if (!parent) {
        // A root copy keeps the original's place in the world.
        root->transform()->SetLocalPosition(original->transform()->position());
        root->transform()->SetLocalRotation(original->transform()->rotation());
    }
    // Joins the World last, when the copies have their components and values.
    world.AttachUnder(root, parent);
    return root;
}

// The reverse of the path LoadPrefab builds: "prefabs/Tank.json" gives "Tank". The length test
// also refuses "prefabs/.json", whose name would be empty. Anything that is not a prefab path
// gives an empty string.
std::string PrefabNameOf(std::string_view assetPath) {
    constexpr std::string_view folder = "prefabs/", extension = ".json";
    if (assetPath.size() <= folder.size() + extension.size() || !assetPath.starts_with(folder) ||
        !assetPath.ends_with(extension) || !IsSafeAssetPath(assetPath))
        return {};
    return std::string(assetPath.substr(folder.size(), assetPath.size() - folder.size() - extension.size()));
}

namespace ContentLibrary {
// Stores a bare pointer and takes no ownership, so the binding must be changed or set to null
// before the Content is destroyed.
void Bind(Content* content) {
    Services().content = content;
}
Content* Bound() {
    return Services().content;
}
}  // namespace ContentLibrary

}  // namespace engine
