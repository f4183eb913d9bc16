/*
 * Runs a screen's motions, closing, click binding and settings. Enter and Exit first stop what is
 * still running, then usually start a motion as a routine; its end leads to UpdateData on opening,
 * and to OnClose followed by the caller's callback on closing. The ids in motion_ and
 * delayedUpdate_ let a later call stop it, with 0 for nothing to stop. Hooks may destroy the
 * screen, so members are written before such a call or after checking a handle.
 */
#include "presentation/cc_gui.h"

#include <algorithm>

#include "engine/anim/alpha_group.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/props.h"
#include "engine/ui/button.h"
#include "framework/cc_log.h"
#include "framework/cs_extensions.h"
#include "presentation/anim_lib.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"

namespace {

// An enum written in a template by name ("SCALEUP") or by number (2); anything else keeps `out`.
template <class E>
void ReadEnum(const eng::Json& p, const char* key, E& out) {
    auto it = p.find(key);
    if (it == p.end()) return;
    if (it->is_number_integer()) {
        // Kept without a range check: a closeType of 7, say, takes the default branch of OnClose
        // and destroys the node.
        out = static_cast<E>(it->get<int>());
        return;
    }
    if (!it->is_string()) return;
    try {
        out = CSExtensions::StringToEnum<E>(it->get<std::string>());
    } catch (const std::exception&) {
        CCLog::W(std::string("CCGui: unknown ") + key + " \"" + it->get<std::string>() + "\"");
    }
}

// The click of Open and Close. A missing "GUI" player must not turn a button press into a crash.
void PlayClick() {
    try {
        AudioSystem::Play("GUI", "click", false, 1.0f);
    } catch (const std::exception& e) {
        CCLog::W(std::string("CCGui: no click sound: ") + e.what());
    }
}

}  // namespace

// ---------------------------------------------------------------- motions

void CCGui::StopMotion() {
    if (motion_) StopRoutine(motion_);
    if (delayedUpdate_) StopRoutine(delayedUpdate_);
    motion_ = delayedUpdate_ = 0;
}

// Stops nothing itself; Enter and Exit call StopMotion first.
void CCGui::StartMotion(eng::Routine r) {
    // The first step may end the motion and close (even destroy) this screen: touch nothing after
    // that unless it is still alive.
    auto self = handle();
    eng::RoutineId id = StartRoutine(std::move(r));
    if (self) motion_ = id;
}

void CCGui::Enter() {
    // Stopping an exit motion also drops its completion, so neither OnClose nor the exit's
    // callback runs for a screen reopened in time.
    StopMotion();
    eng::Node* n = node();
    // Undo what an earlier exit may have left: a spin, a fade.
    n->SetLocalRotation(0);
    if (auto* group = n->GetComponent<eng::AlphaGroup>()) group->alpha = 1;

    const Callback done = Callback::Of<&CCGui::CallUpdateData>(this);
    // A scale exit can leave the node at 0 or 5, and a slide moves only the position, so the scale
    // is put back to 1 first.
    auto slide = [&](eng::Vec3 from) {
        n->SetLocalScale({1, 1, 1});
        if (isElastic)
            StartMotion(AnimLib::ElasticMove(n, 0.4f, from, {0, 0, 0}, done));
        else
            StartMotion(AnimLib::Move(n, 0.4f, from, {0, 0, 0}, done));
    };
    switch (enterType) {
        case MotionType::FADE:
            n->SetLocalPosition({0, 0, 0});
            n->SetLocalScale({1, 1, 1});
            StartMotion(AnimLib::Fade(n, FadeTime, 0, 1, done));
            break;
        case MotionType::SCALEUP:
            n->SetLocalPosition({0, 0, 0});
            StartMotion(AnimLib::ElasticScale(n, 0.7f, 0.3f, 1.0f, done));
            break;
        case MotionType::SCALEDOWN:
            n->SetLocalPosition({0, 0, 0});
            StartMotion(AnimLib::ElasticScale(n, 0.7f, 1.2f, 1.0f, done));
            break;
        // Named after the travel: MOVELEFT starts at x = 1080 and ends at 0, and as an exit type
        // goes on to -1080.
        case MotionType::MOVELEFT:
            slide({1080, 0, 0});
            break;
        case MotionType::MOVERIGHT:
            slide({-1080, 0, 0});
            break;
        case MotionType::MOVEUP:
            n->SetLocalPosition({0, -1280, 0});
            slide({0, -1280, 0});
            break;
        case MotionType::MOVEDOWN:
            n->SetLocalPosition({0, 1280, 0});
            slide({0, 1280, 0});
            break;
        default:  // NONE, ROTATE and anything unknown: no motion
            n->SetLocalPosition({0, 0, 0});
            n->SetLocalScale({1, 1, 1});
            if (allowDelayUpdate) {
                auto self = handle();
                eng::RoutineId id = StartRoutine(UpdateDataAfter(0.2f));
                if (self) delayedUpdate_ = id;
            } else {
                UpdateData({});
            }
            break;
    }
}

void CCGui::Exit(Callback callback, Args args) {
    StopMotion();
    eng::Handle<eng::Component> self = handle();
    // Holds a handle and not `this`, because the screen may be gone when the motion ends; the
    // callback is called even then. OnClose comes first, so the callback sees the screen already
    // closed.
    const Callback completion([self, callback](const Args& a) {
        if (auto* gui = dynamic_cast<CCGui*>(self.get())) gui->OnClose(a);
        callback(a);
    });
    // Numbers outside 1 to 8 can come from a template through ReadEnum, say 12; they close at once
    // with empty arguments, as NONE does.
    if (exitType == MotionType::NONE || static_cast<int>(exitType) < 1 || static_cast<int>(exitType) > 8) {
        completion({});
        return;
    }
    if (!isActiveAndEnabled()) {  // a hidden screen cannot play a motion: it closes at once
        completion(args);
        return;
    }
    eng::Node* n = node();
    auto slide = [&](eng::Vec3 to, float duration) {
        // Starts from where the node is now, so closing during an enter slide does not jump:
        // stopped at x = 300, MOVELEFT goes from 300 to -1080.
        eng::Vec3 from = n->localPosition();
        if (isElastic)
            StartMotion(AnimLib::ElasticMove(n, duration, from, to, completion, args));
        else
            StartMotion(AnimLib::Move(n, duration, from, to, completion, args));
    };
    switch (exitType) {
        case MotionType::FADE: {
            auto* group = n->GetComponent<eng::AlphaGroup>();
            StartMotion(AnimLib::Fade(n, FadeTime, group ? group->alpha : 1.0f, 0, completion, args));
            break;
        }
        case MotionType::ROTATE:
            StartMotion(SpinAndShrink(SpinTime, completion, args));
            break;
        case MotionType::SCALEUP:
            n->SetLocalPosition({0, 0, 0});
            StartMotion(AnimLib::ElasticScale(n, 0.7f, 1.0f, 5.0f, completion, args));
            break;
        case MotionType::SCALEDOWN:
            n->SetLocalPosition({0, 0, 0});
            StartMotion(AnimLib::ElasticScale(n, 0.7f, 1.0f, 0.0f, completion, args));
            break;
        case MotionType::MOVELEFT:
            slide({-1080, 0, 0}, 0.4f);
            break;
        case MotionType::MOVERIGHT:
            slide({1080, 0, 0}, 0.4f);
            break;
        case MotionType::MOVEUP:
            slide({0, 1920, 0}, 0.3f);
            break;
        case MotionType::MOVEDOWN:
            slide({0, -1920, 0}, 0.4f);
            break;
        default:
            completion({});
            break;
    }
}

eng::Routine CCGui::UpdateDataAfter(float delayTime) {
    co_await eng::WaitForSeconds(delayTime);
    // Cleared before the call, because UpdateData may close the screen: StopMotion would otherwise
    // stop the very routine it is called from, and a write afterwards could reach a destroyed
    // screen.
    delayedUpdate_ = 0;
    UpdateData({});
}

eng::Routine CCGui::SpinAndShrink(float seconds, Callback completion, Args args) {
    // Kept across the waits, since the node can be destroyed between two frames. The routine then
    // ends without touching a member or calling the completion.
    eng::Handle<eng::Node> h = node()->handle();
    float elapsed = 0;
    while (elapsed < seconds) {
        co_await eng::WaitForNextFrame();
        eng::Node* n = h.get();
        if (!n) co_return;
        elapsed += eng::Time::deltaTime();
        // Clamped so that a long frame cannot overshoot. With 0.3 s in all, 0.15 s gives t = 0.5,
        // a half turn at half size; 0.32 s gives 1, the full turn at size 0.
        float t = std::min(1.0f, elapsed / seconds);
        n->SetLocalRotation(360 * t);
        n->SetLocalScale({1 - t, 1 - t, 1});
    }
    if (eng::Node* n = h.get()) n->SetLocalRotation(0);
    // The completion may destroy the screen, so this is the last point where a member can be
    // written.
    motion_ = 0;
    completion(args);
}

// ---------------------------------------------------------------- closing

void CCGui::Close(const Args& /*args*/) {
    PlayClick();
    GuiSystem::Remove(node()->name());
}

void CCGui::OnClose(const Args& /*args*/) {
    switch (closeType) {
        case CloseType::HIDE:
            OnRecycle();
            node()->SetActive(false);
            break;
        case CloseType::NEVER:
            break;
        default:
            // The hook runs first, while the node is still there for it to use.
            OnRelease();
            eng::Node::Destroy(node());
            break;
    }
}

void CCGui::Resize() {
    node()->SetAnchors({0, 0}, {1, 1});
    node()->SetOffsets({0, 0}, {0, 0});
}

void CCGui::Open(const std::string& uiName) {
    PlayClick();
    GuiSystem::Add(uiName);
}

void CCGui::AddClickEvent(eng::Node* target, Callback callback, bool needClear, Args callbackData) {
    if (!target) return;
    auto* button = target->GetComponent<eng::Button>();
    if (!button) {
        button = target->AddComponent<eng::Button>();
        button->SetTypeName("Button");
        // A plain click: the button made here gives no feedback of its own.
        button->transition = eng::ButtonTransition::None;
        button->pressedScale = 1;
    }
    // A screen that binds its buttons on each opening needs this: after three openings without it,
    // one click would call the callback three times.
    if (needClear) button->RemoveAllListeners();
    button->AddListener([callback, callbackData] { callback(callbackData); });
}

// ---------------------------------------------------------------- template properties

void CCGui::Load(const eng::Json& p) {
    ReadEnum(p, "guiType", guiType);
    ReadEnum(p, "closeType", closeType);
    ReadEnum(p, "enterType", enterType);
    ReadEnum(p, "exitType", exitType);
    eng::props::Read(p, "allowDelayUpdate", allowDelayUpdate);
    eng::props::Read(p, "isElastic", isElastic);
    eng::props::Read(p, "onBack", onBack);
    eng::props::Read(p, "fitWidth", fitWidth);
}

void CCGui::Save(eng::Json& p) const {
    p["guiType"] = CSExtensions::EnumToString(guiType);
    p["closeType"] = CSExtensions::EnumToString(closeType);
    p["enterType"] = CSExtensions::EnumToString(enterType);
    p["exitType"] = CSExtensions::EnumToString(exitType);
    p["allowDelayUpdate"] = allowDelayUpdate;
    p["isElastic"] = isElastic;
    p["onBack"] = onBack;
    if (fitWidth > 0) p["fitWidth"] = fitWidth;
}

// ---------------------------------------------------------------- raycaster

void CCGUIRaycaster::DefaultSetOfGUI() {
    SetIgnoreReversedGraphics(true);
    SetBlockingObjects(BlockingObjects::None);
    SetBlockingMask(-1);
}

void CCGUIRaycaster::Load(const eng::Json& p) {
    eng::props::Read(p, "ignoreReversedGraphics", ignoreReversedGraphics);
    // Goes through an int that starts at the present value; Save writes a number too, not a name
    // as CCGui does.
    int kind = static_cast<int>(blockingObjects);
    eng::props::Read(p, "blockingObjects", kind);
    blockingObjects = static_cast<BlockingObjects>(kind);
    eng::props::Read(p, "blockingMask", blockingMask);
}

void CCGUIRaycaster::Save(eng::Json& p) const {
    p["ignoreReversedGraphics"] = ignoreReversedGraphics;
    p["blockingObjects"] = static_cast<int>(blockingObjects);
    p["blockingMask"] = blockingMask;
}

void CCGui::FitChildrenToWidth(float layoutWidth) {
    if (!node()) return;
    const float width = node()->rectSize().x;
    // A 540-unit screen for a 1080-unit layout gives 0.5. A wide enough one gives 1, and so does a
    // width of 0, which would otherwise shrink the children to nothing.
    const float s = width > 0 && width < layoutWidth ? width / layoutWidth : 1.0f;
    // fitScale_ starts at 1, so a screen that was never narrow stops here each frame and does not
    // record its children.
    if (s == fitScale_) return;
    // Recorded at the first narrowing, while the children are still as laid out. Scaling starts
    // from these values, so repeated resizing adds up no error; a child added later is not scaled.
    if (fitChildren_.empty())
        for (size_t i = 0; i < node()->childCount(); ++i) {
            eng::Node* c = node()->GetChild(i);
            const eng::RectTransform* r = c->rectOrNull();
            if (!r || r->anchorMin.x != r->anchorMax.x || r->anchorMin.y != r->anchorMax.y) continue;
            fitChildren_.push_back({c->handle(), c->anchoredPosition(), c->localScale()});
        }
    fitScale_ = s;
    // At 0.5 a child at x = 200 with scale 1 goes to 100 and 0.5; back at full width, s = 1
    // restores 200 and 1. Children destroyed since are skipped.
    for (const FitChild& f : fitChildren_)
        if (eng::Node* c = f.node.get()) {
            c->SetAnchoredPosition(f.position * s);
            c->SetLocalScale({f.scale.x * s, f.scale.y * s, f.scale.z});
        }
}
