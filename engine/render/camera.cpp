/*
 * Maps between world space and a camera's pixels, and keeps the list of enabled cameras from which
 * the main one is picked. Conversions start from PixelSize and the node's position, read afresh on
 * each call, so nothing is cached when either changes. OnEnable adds a camera to the shared list;
 * OnDisable and the destructor take it out. Load and Save carry the settings to and from JSON.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/props.h"
#include "engine/render/render_texture.h"

namespace eng {

namespace {
// Non-owning pointers in the order the cameras were enabled, which main() uses to break ties.
struct LiveCameras {
    std::vector<Camera*> cams;
};
std::vector<Camera*>& Live() {
    return RunState<LiveCameras>().cams;
}
void Forget(Camera* c) {
    auto& v = Live();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
Vec2 CameraPos(const Camera& c) {
    return c.node() ? c.node()->position().xy() : Vec2{};
}
}  // namespace

Vec2 Camera::PixelSize() const {
    if (targetTexture) return {(float)targetTexture->width(), (float)targetTexture->height()};
    return {(float)Screen::width(), (float)Screen::height()};
}

float Camera::aspect() const {
    Vec2 s = PixelSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

// Pixel y grows downward, hence the negative y scale. With an 800x600 target, orthographicSize 5
// and the camera at (1, 2), ppu is 600 / 10 = 60, and world (1, 2) lands on the centre: x = 60 +
// 400 - 60 = 400, y = -120 + 300 + 120 = 300.
Affine Camera::WorldToPixels() const {
    Vec2 size = PixelSize();
    float ppu = orthographicSize > 0 ? size.y / (2 * orthographicSize) : 1.0f;
    Vec2 c = CameraPos(*this);
    return {ppu, 0, 0, -ppu, size.x * 0.5f - c.x * ppu, size.y * 0.5f + c.y * ppu};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec2 size = PixelSize();
    Vec2 px = WorldToPixels().Apply(world.xy());
    float camZ = node() ? node()->position().z : 0;
    // Screen y counts up from the bottom edge, so the pixel row is flipped; z is the distance from
    // the camera along z.
    return {px.x, size.y - px.y, world.z - camZ};
}

// Undoes the same flip before inverting; screen.z is ignored and the result lies on z = 0.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 size = PixelSize();
    Vec2 w = WorldToPixels().Inverse().Apply({screen.x, size.y - screen.y});
    return {w.x, w.y, 0};
}

Rect Camera::ViewRect() const {
    float h = orthographicSize * 2, w = h * aspect();
    Vec2 c = CameraPos(*this);
    return {{c.x - w / 2, c.y - h / 2}, {w, h}};
}

Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Live()) {
        // The first enabled camera with the tag wins whatever its depth. Otherwise the lowest
        // depth does, the earlier enabled on a tie.
        if (c->node() && c->node()->tag() == "MainCamera") return c;
        if (!best || c->depth < best->depth) best = c;
    }
    return best;
}

const std::vector<Camera*>& Camera::allCameras() {
    return Live();
}

// Compares addresses without dereferencing c, so a pointer to a destroyed camera can be tested.
bool Camera::IsLive(const Camera* c) {
    if (!c) return false;
    auto& v = Live();
    return std::find(v.begin(), v.end(), c) != v.end();
}

void Camera::OnEnable() {
    if (!IsLive(this)) Live().push_back(this);
}
void Camera::OnDisable() {
    Forget(this);
}
// Covers destruction without a prior OnDisable; removing an absent camera does nothing.
Camera::~Camera() {
    Forget(this);
}

void Camera::Load(const Json& p) {
    props::Read(p, "orthographicSize", orthographicSize);
    props::Read(p, "depth", depth);
    if (auto it = p.find("clear"); it != p.end()) {
        if (props::Is(*it, "depth"))
            clearFlags = CameraClear::DepthOnly;
        else if (props::Is(*it, "nothing"))
            clearFlags = CameraClear::Nothing;
        else
            clearFlags = CameraClear::SolidColor;
    }
    backgroundColor = props::ReadColor(p, "background", backgroundColor);
    // A numeric mask takes precedence over the layer names; with neither, the current mask stays.
    if (auto it = p.find("cullingMask"); it != p.end() && it->is_number()) {
        cullingMask = it->get<unsigned>();
    } else if (auto c = p.find("culling"); c != p.end() && c->is_array()) {
        cullingMask = 0;
        for (auto& name : *c) {
            if (props::Is(name, "Everything"))
                cullingMask = ~0u;
            else if (props::Is(name, "Nothing"))
                continue;
            else if (name.is_string())
                cullingMask |= 1u << Layers::NameToIndex(name.get<std::string>());
        }
    }
    if (auto t = p.find("target"); t != p.end() && t->is_object()) {
        Vec2 size = props::ReadVec2(*t, "size", {256, 256});
        std::string name = t->value("name", std::string());
        // Clamped before the cast (a float past int's range is undefined); RenderTexture caps it.
        auto side = [](float v) { return v > 0 ? (int)std::min(v, 1e6f) : 0; };
        // Negative and NaN sizes fail the v > 0 test and become 0.
        int w = side(size.x), h = side(size.y);
        targetTexture =
            name.empty() ? std::make_shared<RenderTexture>(w, h) : RenderTexture::Named(name, w, h);
    }
}

void Camera::Save(Json& p) const {
    p["orthographicSize"] = orthographicSize;
    p["depth"] = depth;
    p["clear"] = clearFlags == CameraClear::SolidColor  ? "solid"
                 : clearFlags == CameraClear::DepthOnly ? "depth"
                                                        : "nothing";
    p["background"] = props::WriteColor(backgroundColor);
    Json names = Json::array();
    if (cullingMask == ~0u) {
        names.push_back("Everything");
    } else {
        for (int i = 0; i < 32; ++i)
            if ((cullingMask >> i) & 1u) {
                // Unnamed layers are left out of the names, so only the numeric mask below
                // preserves their bits.
                std::string n = Layers::IndexToName(i);
                if (!n.empty()) names.push_back(n);
            }
    }
    p["culling"] = names;
    p["cullingMask"] = cullingMask;
    if (targetTexture) {
        Json t;
        if (!targetTexture->name().empty()) t["name"] = targetTexture->name();
        t["size"] = Json::array({targetTexture->width(), targetTexture->height()});
        p["target"] = t;
    }
}

}  // namespace eng
