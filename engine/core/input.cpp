#include "engine/core/input.h"

#include <deque>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace eng {
namespace {
enum class Kind { Down, Up, Move, Back };
struct Event {
    Kind kind;
    Vec2 pos;
    bool scripted = false;
    bool hasWorld = false;  // a scripted event aimed at a world point
    Vec2 world{};
};

struct InputState {
    bool scripted = false;
    std::deque<Event> queue;
    bool scriptDown = false;    // the scripted pointer once everything queued for it has been taken
    bool pressOutside = false;  // the OS press began beside the view: it and its release are dropped
    bool down = false, wasDown = false, back = false;
    Vec2 pos;
    bool hasWorld = false;
    Vec2 world;
};
InputState& P() {
    return RunState<InputState>();
}

bool IsPointer(const Event& e) {
    return e.kind != Kind::Back;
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
bool Input::GetBackDown() {
    return P().back;
}

void Input::UseScriptedPointer(bool on) {
    auto& p = P();
    if (p.scripted == on) return;
    p.scripted = on;
    // Pointer events of the source being left are dropped (the back action stays queued), and a
    // pointer it holds is let go, so the new source starts released.
    std::erase_if(p.queue, [&](const Event& e) { return IsPointer(e) && e.scripted != on; });
    if (p.down) p.queue.push_back({Kind::Up, p.pos, on});
    p.scriptDown = false;
}
bool Input::scriptedPointer() {
    return P().scripted;
}

namespace {
void QueueScripted(bool down, Vec2 pixelPos, bool hasWorld, Vec2 world) {
    auto& p = P();
    if (!p.scripted) return;
    if (down != p.scriptDown) {
        p.queue.push_back({down ? Kind::Down : Kind::Up, pixelPos, true, hasWorld, world});
        p.scriptDown = down;
        return;
    }
    // Same state as queued: the newest scripted pointer event not yet taken moves with it.
    for (auto it = p.queue.rbegin(); it != p.queue.rend(); ++it)
        if (it->scripted && IsPointer(*it)) {
            it->pos = pixelPos;
            it->hasWorld = hasWorld;
            it->world = world;
            return;
        }
    p.queue.push_back({Kind::Move, pixelPos, true, hasWorld, world});
}
}  // namespace

void Input::SetScriptedPointer(bool down, Vec2 pixelPos) {
    QueueScripted(down, pixelPos, false, {});
}

void Input::SetScriptedPointerAt(bool down, Vec2 pixelPos, Vec2 worldPos) {
    QueueScripted(down, pixelPos, true, worldPos);
}

bool Input::mouseWorldPosition(Vec2& out) {
    if (!P().hasWorld) return false;
    out = P().world;
    return true;
}

void Input::TapScripted(Vec2 pixelPos) {
    auto& p = P();
    if (!p.scripted) return;
    if (p.scriptDown) p.queue.push_back({Kind::Up, pixelPos, true});
    p.queue.push_back({Kind::Down, pixelPos, true});
    p.queue.push_back({Kind::Up, pixelPos, true});
    p.scriptDown = false;
}

bool Input::IsBackKey(const std::string& name) {
    return name == "Escape" || name == "AC Back" || name == "AC_BACK";
}

void Input::PressKey(const std::string& keyName) {
    OnOsKey(keyName);
}

void Input::OnOsPointerDown(Vec2 pixelPos) {
    auto& p = P();
    if (p.scripted) return;
    // A press in the bands beside the view is on no part of the game.
    p.pressOutside =
        pixelPos.x < 0 || pixelPos.y < 0 || pixelPos.x > Screen::width() || pixelPos.y > Screen::height();
    if (!p.pressOutside) p.queue.push_back({Kind::Down, pixelPos});
}
void Input::OnOsPointerUp(Vec2 pixelPos) {
    auto& p = P();
    if (p.scripted) return;
    if (p.pressOutside) {
        p.pressOutside = false;
        return;
    }
    p.queue.push_back({Kind::Up, pixelPos});
}
void Input::OnOsPointerMove(Vec2 pixelPos) {
    auto& p = P();
    if (p.scripted) return;
    // A run of moves needs only its last position.
    if (!p.queue.empty() && p.queue.back().kind == Kind::Move && !p.queue.back().scripted)
        p.queue.back().pos = pixelPos;
    else
        p.queue.push_back({Kind::Move, pixelPos});
}
void Input::OnOsKey(const std::string& keyName) {
    if (IsBackKey(keyName)) P().queue.push_back({Kind::Back, {}});
}

namespace {
void Take(InputState& p, const Event& e) {
    p.pos = e.pos;
    p.hasWorld = e.hasWorld;
    p.world = e.world;
}
}  // namespace

void Input::BeginFrame() {
    auto& p = P();
    p.wasDown = p.down;
    p.back = false;
    bool changed = false, movedHeld = false;
    while (!p.queue.empty()) {
        Event& e = p.queue.front();
        if (e.kind == Kind::Back) {
            if (p.back) break;
            p.back = true;
        } else if (e.kind == Kind::Move) {
            Take(p, e);
            movedHeld = movedHeld || p.down;
        } else if ((e.kind == Kind::Down) == p.down) {
            Take(p, e);  // a press while held (a second button, a lost release): a move
            movedHeld = movedHeld || p.down;
        } else {
            // One change of the button per frame; a release waits while this frame shows the
            // moves held before it.
            if (changed || (e.kind == Kind::Up && movedHeld)) break;
            p.down = e.kind == Kind::Down;
            Take(p, e);
            changed = true;
        }
        p.queue.pop_front();
        if (changed) break;  // what follows a press or release is the next frame's
    }
}

size_t Input::pending() {
    return P().queue.size();
}

}  // namespace eng
