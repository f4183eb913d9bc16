/*
 * Turns JSON node trees into live nodes in two steps: a check of the tree's shape, which stops at
 * the first fault and names its path, then a build that runs no hooks. InstantiateJson joins the
 * two, and calls ActivateTree once the finished tree hangs under its parent or among the scene
 * roots. When the check fails or the build throws, nothing has been attached yet and the partial
 * tree is freed by its unique_ptr. Layout numbers pass through LayoutReader, which bounds them
 * with a warning and does not refuse the file.
 */
#include "engine/core/template.h"

#include <cmath>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/internal.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace eng {

Json ToJson(float x, float y) {
    return Json::array({x, y});
}
Json ToJson(float x, float y, float z) {
    return Json::array({x, y, z});
}

namespace {
// Both length bounds are inclusive: with 2 and 3, [1, 2] and [1, 2, 3] pass. Elements are not
// converted, so ["1", 2] fails.
bool IsNumberArray(const Json& j, size_t minLen, size_t maxLen) {
    if (!j.is_array() || j.size() < minLen || j.size() > maxLen) return false;
    for (auto& v : j)
        if (!v.is_number()) return false;
    return true;
}

// Reads a node's layout numbers (position, z, scale, rotation, rect values). One past
// MaxLayoutNumber or not finite would turn into infinities and NaN in the layout and then into
// pixels: it is kept at the bound (NaN as 0), with a warning naming the node.
struct LayoutReader {
    // Borrowed, not owned: a reader lives within one Build call and must not outlast the source
    // string or the node.
    const std::string& source;
    const Node* node;

    float Number(const Json& v, const char* key) const {
        // Read as a double so that a value past the float range, such as 1e39, is compared with
        // the bound before it is narrowed.
        const double d = v.get<double>();
        if (std::isfinite(d) && std::fabs(d) <= MaxLayoutNumber) return float(d);
        // The sign survives: -5e7 is kept as -1000000.
        const double kept = std::isnan(d) ? 0.0 : std::copysign(MaxLayoutNumber, d);
        Log::Write(LogLevel::Warn, "engine: " + source + ": node " + node->Path() + " \"" + key +
                                       "\" holds " + v.dump() + ", beyond the layout bound; kept as " +
                                       std::to_string(int64_t(kept)));
        return float(kept);
    }
    Vec2 V2(const Json& j, Vec2 fallback, const char* key) const {
        // A missing key arrives here as a null Json and takes this path, so the caller's fallback,
        // often the field's present value, stays in force.
        if (!j.is_array() || j.size() < 2) return fallback;
        return {Number(j[0], key), Number(j[1], key)};
    }
    Vec3 V3(const Json& j, Vec3 fallback, const char* key) const {
        if (!j.is_array() || j.size() < 2) return fallback;
        // A two-element array takes z from the fallback: scale [2, 3] with fallback (1, 1, 1)
        // gives (2, 3, 1).
        return {Number(j[0], key), Number(j[1], key), j.size() > 2 ? Number(j[2], key) : fallback.z};
    }
};

// Builds a node (and its subtree) under `parent` without running hooks; `parent` may be a
// detached node.
std::unique_ptr<Node> Build(const Json& j, Node* parent, const std::string& source) {
    auto n = std::make_unique<Node>(j.value("name", std::string("Node")));
    Node* raw = n.get();
    raw->SetParentRaw(parent);
    const LayoutReader in{source, raw};
    // A layer is given by name or by integer index; the check has already refused other types.
    if (j.contains("layer")) {
        if (j["layer"].is_string())
            raw->SetLayer(j["layer"].get<std::string>());
        else
            raw->SetLayer(j["layer"].get<int>());
    }
    if (j.contains("tag")) raw->SetTag(j["tag"].get<std::string>());
    if (j.contains("rect")) {
        const Json& r = j["rect"];
        auto& rt = raw->rect();
        rt.anchoredPosition = {};  // a template's rect is placed by its own keys, not the old position
        rt.anchorMin = in.V2(r.value("anchorMin", Json()), rt.anchorMin, "anchorMin");
        rt.anchorMax = in.V2(r.value("anchorMax", Json()), rt.anchorMax, "anchorMax");
        rt.pivot = in.V2(r.value("pivot", Json()), rt.pivot, "pivot");
        // Runs after the anchor keys and so overrides them, while the pivot is kept. The size keys
        // come later and can still change sizeDelta: stretch with size [-20, -20] ends with
        // anchors 0 to 1 and sizeDelta (-20, -20).
        if (r.contains("stretch") && r["stretch"].get<bool>()) {
            rt.anchorMin = {0, 0};
            rt.anchorMax = {1, 1};
            rt.sizeDelta = {0, 0};
        }
        if (r.contains("size")) rt.sizeDelta = in.V2(r["size"], rt.sizeDelta, "size");
        // Read after "size", so "sizeDelta" wins when both are present.
        if (r.contains("sizeDelta")) rt.sizeDelta = in.V2(r["sizeDelta"], rt.sizeDelta, "sizeDelta");
        if (r.contains("anchoredPosition"))
            rt.anchoredPosition = in.V2(r["anchoredPosition"], {}, "anchoredPosition");
        // One of the two keys is enough; the other then counts as (0, 0). This comes last in the
        // block, when anchors and pivot have their final values.
        if (r.contains("offsetMin") || r.contains("offsetMax")) {
            Vec2 omin = in.V2(r.value("offsetMin", Json()), {}, "offsetMin");
            Vec2 omax = in.V2(r.value("offsetMax", Json()), {}, "offsetMax");
            raw->SetOffsets(omin, omax);
        }
    }
    if (j.contains("position")) {
        Vec3 p = in.V3(j["position"], {}, "position");
        // On a node with a rect, x and y go to anchoredPosition, replacing the rect's own key, and
        // just z reaches the local position. Position [10, 20, 5] gives anchoredPosition (10, 20)
        // and z 5.
        if (raw->hasRect()) raw->rect().anchoredPosition = p.xy();
        raw->SetLocalPosition(raw->hasRect() ? Vec3{raw->localPosition().x, raw->localPosition().y, p.z} : p);
    }
    // Comes after "position" and overrides its third number: position [1, 2, 3] with z 7 ends at z
    // 7.
    if (j.contains("z")) {
        Vec3 lp = raw->localPosition();
        raw->SetLocalPosition({lp.x, lp.y, in.Number(j["z"], "z")});
    }
    if (j.contains("scale")) {
        // A single number scales the three axes alike: 0.5 becomes (0.5, 0.5, 0.5).
        if (j["scale"].is_number()) {
            float s = in.Number(j["scale"], "scale");
            raw->SetLocalScale({s, s, s});
        } else {
            raw->SetLocalScale(in.V3(j["scale"], {1, 1, 1}, "scale"));
        }
    }
    if (j.contains("rotation")) raw->SetLocalRotation(in.Number(j["rotation"], "rotation"));
    if (j.contains("active")) raw->SetActive(j["active"].get<bool>());
    if (j.contains("components")) {
        for (auto& cj : j["components"]) {
            std::string type = cj["type"].get<std::string>();
            auto c = ComponentRegistry::Create(type);
            // An unknown type costs just that component; the rest of the node and its children are
            // still built.
            if (!c) {
                Log::Error("engine: " + source + ": unknown component type \"" + type + "\" on node " +
                           raw->name());
                continue;
            }
            // A property that throws is logged, but the component is still attached, with whatever
            // Load had set before the throw.
            try {
                c->Load(cj);
            } catch (const std::exception& e) {
                Log::Error("engine: " + source + ": component " + type + " on node " + raw->name() +
                           " has a bad property: " + e.what());
            }
            // Applied before the component is attached, so it is already disabled when the tree is
            // activated. A non-boolean "enabled" is ignored.
            if (cj.contains("enabled") && cj["enabled"].is_boolean() && !cj["enabled"].get<bool>())
                c->SetEnabled(false);
            raw->AttachComponent(std::move(c));
        }
    }
    // Each child is built with its whole subtree before this node takes ownership. An exception
    // from a deeper level passes through here and gives up the entire tree, not one branch.
    if (j.contains("children"))
        for (auto& cj : j["children"]) {
            auto child = Build(cj, raw, source);
            raw->childrenStorage().push_back(std::move(child));
            detail::BumpHierarchy();
        }
    return n;
}
}  // namespace

// Recurses depth first and writes error at the first fault found, leaving it untouched on success.
// The where argument grows on the way down: the unnamed second child of the top node is "root/1".
bool ValidateNodeJson(const Json& j, std::string& error, const std::string& where) {
    std::string at = where.empty() ? "root" : where;
    if (!j.is_object()) {
        error = at + ": a node must be a JSON object";
        return false;
    }
    if (j.contains("name") && !j["name"].is_string()) {
        error = at + ": \"name\" must be a string";
        return false;
    }
    // The two keys share the array rule, but "scale" may also be a single number.
    for (const char* k : {"position", "scale"})
        if (j.contains(k) && !IsNumberArray(j[k], 2, 3) && !(std::string(k) == "scale" && j[k].is_number())) {
            error = at + ": \"" + k + "\" must be an array of 2 or 3 numbers";
            return false;
        }
    if (j.contains("rotation") && !j["rotation"].is_number()) {
        error = at + ": \"rotation\" must be a number";
        return false;
    }
    if (j.contains("active") && !j["active"].is_boolean()) {
        error = at + ": \"active\" must be true or false";
        return false;
    }
    // Whole numbers pass as layer indices; 2 is accepted, while 2.0 is a floating-point value in
    // JSON terms and is refused.
    if (j.contains("layer") && !j["layer"].is_string() && !j["layer"].is_number_integer()) {
        error = at + ": \"layer\" must be a layer name";
        return false;
    }
    if (j.contains("tag") && !j["tag"].is_string()) {
        error = at + ": \"tag\" must be a string";
        return false;
    }
    if (j.contains("rect")) {
        const Json& r = j["rect"];
        if (!r.is_object()) {
            error = at + ": \"rect\" must be an object";
            return false;
        }
        // Applies to unknown keys as well: whatever stands in "rect", apart from "stretch", must
        // be a pair of numbers.
        for (auto& [k, v] : r.items())
            if (k != "stretch" && !IsNumberArray(v, 2, 2)) {
                error = at + ": rect \"" + k + "\" must be an array of 2 numbers";
                return false;
            }
    }
    if (j.contains("components")) {
        if (!j["components"].is_array()) {
            error = at + ": \"components\" must be an array";
            return false;
        }
        for (size_t i = 0; i < j["components"].size(); ++i) {
            const Json& c = j["components"][i];
            // Just the presence of a type string is checked here. Whether the type exists and its
            // properties fit is found out in Build, where a failure does not reject the tree.
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                error = at + ": component " + std::to_string(i) + " needs a \"type\" string";
                return false;
            }
        }
    }
    if (j.contains("children")) {
        if (!j["children"].is_array()) {
            error = at + ": \"children\" must be an array";
            return false;
        }
        for (size_t i = 0; i < j["children"].size(); ++i) {
            const Json& c = j["children"][i];
            // The child's name labels the message only when it is a text; a bad one is reported below.
            const bool named = c.is_object() && c.contains("name") && c["name"].is_string();
            std::string name = named ? c["name"].get<std::string>() : std::to_string(i);
            if (!ValidateNodeJson(c, error, at + "/" + name)) return false;
        }
    }
    return true;
}

Node* InstantiateJson(const Json& node, Node* parent, const std::string& sourceName) {
    std::string error;
    if (!ValidateNodeJson(node, error)) {
        Log::Error("engine: " + sourceName + ": " + error);
        return nullptr;
    }
    std::unique_ptr<Node> built;
    // Catches type errors that pass the shape check, for example a text under "z", whose
    // conversion to a number throws.
    try {
        // Built with a null parent even when one was given, so a live parent never holds a
        // half-built child.
        built = Build(node, nullptr, sourceName);
    } catch (const std::exception& e) {
        Log::Error("engine: " + sourceName + ": " + e.what());
        return nullptr;
    }
    Node* raw = built.get();
    if (parent) {
        parent->childrenStorage().push_back(std::move(built));
        raw->SetParentRaw(parent);
    } else {
        SceneManager::AddRoot(std::move(built));
    }
    // Must come last: hooks then see the full tree, in its final place.
    raw->ActivateTree();
    return raw;
}

Node* Instantiate(const TemplatePtr& tpl, Node* parent) {
    // A null template yields null without a log line, unlike a malformed one.
    if (!tpl) return nullptr;
    return InstantiateJson(tpl->root, parent, tpl->path);
}

}  // namespace eng
