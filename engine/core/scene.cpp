/*
 * Owns the live root nodes and swaps them when a scene is loaded. A request made during a frame
 * just records a name for PerformPendingLoad to pick up; outside a frame it goes straight to
 * LoadSceneNow. That method reads and checks the whole document before it destroys a single node,
 * then builds the new roots and notifies the listeners. The state sits in one SceneState reached
 * through S(), and callers get raw, non-owning node pointers.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/internal.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/template.h"

namespace eng {
namespace {
struct SceneState {
    std::vector<std::unique_ptr<Node>> roots;
    std::vector<std::string> build{"Main", "Game"};
    std::string active;
    // Meaningful while hasPending is set. A second request in the same frame overwrites it, so the
    // last one wins.
    std::string pending;
    bool hasPending = false;
    // Ordered by id, and ids rise, so listeners are notified in the order they subscribed.
    std::map<int, std::function<void(const std::string&, int)>> loaded;
    int nextId = 1;
};
SceneState& S() {
    return RunState<SceneState>();
}
}  // namespace

void SceneManager::SetBuildScenes(std::vector<std::string> names) {
    S().build = std::move(names);
}
const std::vector<std::string>& SceneManager::buildScenes() {
    return S().build;
}

void SceneManager::LoadScene(const std::string& name) {
    if (!detail::inFrame()) {
        LoadSceneNow(name);
        return;
    }
    S().pending = name;
    S().hasPending = true;
}

void SceneManager::LoadScene(int buildIndex) {
    auto& b = S().build;
    if (buildIndex < 0 || buildIndex >= int(b.size())) {
        Log::Error("engine: no scene with index " + std::to_string(buildIndex));
        return;
    }
    LoadScene(b[buildIndex]);
}

bool SceneManager::HasPendingLoad() {
    return S().hasPending;
}

void SceneManager::PerformPendingLoad() {
    if (!S().hasPending) return;
    // Cleared before the load, so a scene that fails to load is not tried again at the next call.
    S().hasPending = false;
    LoadSceneNow(S().pending);
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    auto text = Resources::LoadText("Scenes/" + name);
    if (!text) {
        Log::Error("engine: scene \"" + name + "\" not found under Scenes/");
        return false;
    }
    Json doc;
    try {
        doc = ParseJson(*text);
    } catch (const std::exception& e) {
        Log::Error("engine: scene Scenes/" + name + ".json is not valid JSON: " + e.what());
        return false;
    }
    if (!doc.is_object() || !doc.contains("roots") || !doc["roots"].is_array()) {
        Log::Error("engine: scene Scenes/" + name + ".json needs a \"roots\" array of nodes");
        return false;
    }
    // A bad root is labelled by its index: a fault in child "Ball" of the second root is reported
    // at "roots[1]/Ball". Returning here leaves the current scene untouched.
    for (size_t i = 0; i < doc["roots"].size(); ++i) {
        std::string err;
        if (!ValidateNodeJson(doc["roots"][i], err, "roots[" + std::to_string(i) + "]")) {
            Log::Error("engine: scene Scenes/" + name + ".json: " + err);
            return false;
        }
    }
    Engine::NotifySceneUnload();
    // Destroy every root that does not survive loads.
    std::vector<Node*> doomed;
    // Collected first, so that destroying nodes cannot disturb a walk over the roots vector.
    for (auto& r : S().roots)
        if (!r->persistent()) doomed.push_back(r.get());
    for (Node* r : doomed) detail::DestroyNow(r);
    // Set before the new nodes are built, so hooks that run during activation already read the new
    // name.
    S().active = name;
    // A root that fails to build is logged by InstantiateJson and left out; the load goes on and
    // still returns true.
    for (auto& rj : doc["roots"]) InstantiateJson(rj, nullptr, "Scenes/" + name + ".json");
    auto subs = S().loaded;  // listeners may subscribe or unsubscribe while notified
    // A listener removed by an earlier one is skipped by the count check; one added meanwhile
    // waits for the next load.
    for (auto& [id, fn] : subs)
        if (S().loaded.count(id)) fn(name, 0);
    return true;
}

const std::string& SceneManager::activeSceneName() {
    return S().active;
}

int SceneManager::activeSceneIndex() {
    auto& b = S().build;
    auto it = std::find(b.begin(), b.end(), S().active);
    // A name listed twice gives its first index; an active scene outside the build list gives -1.
    return it == b.end() ? -1 : int(it - b.begin());
}

int SceneManager::AddSceneLoaded(std::function<void(const std::string&, int)> fn) {
    int id = S().nextId++;
    S().loaded[id] = std::move(fn);
    return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
    S().loaded.erase(id);
}

std::vector<Node*> SceneManager::Roots() {
    std::vector<Node*> out;
    for (auto& r : S().roots)
        if (!r->persistent()) out.push_back(r.get());
    for (auto& r : S().roots)
        if (r->persistent()) out.push_back(r.get());
    return out;
}

Node* SceneManager::FindNode(const std::string& path) {
    std::string_view p = path;
    if (!p.empty() && p[0] == '/') p.remove_prefix(1);
    size_t slash = p.find('/');
    // "/wind/Smoke" loses its leading slash, then first is "wind" and the root's Find gets
    // "Smoke". Without a slash, first is the whole path.
    std::string_view first = p.substr(0, slash);
    for (Node* r : Roots()) {
        if (r->IsDestroyed() || r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
        // A miss does not end the search: another root of the same name may hold the child.
        if (Node* f = r->Find(p.substr(slash + 1))) return f;
    }
    return nullptr;
}

void SceneManager::AddRoot(std::unique_ptr<Node> n) {
    n->SetParentRaw(nullptr);
    n->SetLiveRoot(true);
    S().roots.push_back(std::move(n));
}

// Ownership passes to the caller, so dropping the result deletes the node. Null means that n was
// not a root.
std::unique_ptr<Node> SceneManager::DetachRoot(Node* n) {
    auto& v = S().roots;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& r) { return r.get() == n; });
    if (it == v.end()) return nullptr;
    auto out = std::move(*it);
    v.erase(it);
    out->SetLiveRoot(false);
    return out;
}

void SceneManager::DestroyAll() {
    std::vector<Node*> all;
    for (auto& r : S().roots) all.push_back(r.get());
    for (Node* r : all) detail::DestroyNow(r);
    // Releases whatever roots are still listed. The build list and nextId are kept, so an old
    // listener id cannot match a new subscription.
    S().roots.clear();
    S().active.clear();
    S().hasPending = false;
    S().loaded.clear();
}

}  // namespace eng
