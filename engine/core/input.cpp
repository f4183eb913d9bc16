#include "engine/core/input.h"

namespace eng {
namespace {
struct PointerState {
    bool scripted = false;
    bool osDown = false;
    Vec2 osPos;
    bool scriptDown = false;
    Vec2 scriptPos;
    bool down = false, wasDown = false;
    Vec2 pos;
};
PointerState& P() {
    static PointerState p;
    return p;
}
}  // namespace

bool Input::GetMouseButton(int button) {
    return button == 0 && P().down;
}
bool Input::GetMouseButtonDown(int button) {
    return button == 0 && P().down && !P().wasDown;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && !P().down && P().wasDown;
}
Vec3 Input::mousePosition() {
    return {P().pos.x, P().pos.y, 0};
}

void Input::UseScriptedPointer(bool on) {
    P().scripted = on;
}
bool Input::scriptedPointer() {
    return P().scripted;
}
void Input::SetScriptedPointer(bool down, Vec2 pixelPos) {
    P().scriptDown = down;
    P().scriptPos = pixelPos;
}
void Input::OnOsPointer(bool down, Vec2 pixelPos) {
    P().osDown = down;
    P().osPos = pixelPos;
}
void Input::BeginFrame() {
    auto& p = P();
    p.wasDown = p.down;
    if (p.scripted) {
        p.down = p.scriptDown;
        p.pos = p.scriptPos;
    } else {
        p.down = p.osDown;
        p.pos = p.osPos;
    }
}

}  // namespace eng
