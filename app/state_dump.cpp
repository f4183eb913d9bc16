#include "app/state_dump.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "data/data_system.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/core/time.h"
#include "engine/platform/lifecycle.h"
#include "engine/render/drawable.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "framework/cc_game.h"
#include "framework/cc_scene.h"
#include "level/level_manager.h"
#include "level/replay_session.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"
#include "presentation/launch.h"

namespace {
// The part of a node's screen rectangle that its clipping ancestors (scroll views, the canvas)
// let through; empty when they hide all of it. Without `byCanvas` only the clips inside the
// canvas count (scroll views): what is left is what the view's edges would have to show whole.
eng::Rect VisibleRect(eng::Node* n, bool byCanvas = true) {
    eng::Rect r = eng::ScreenRectOf(n);
    for (eng::Node* p = n->parent(); p && r.size.x > 0 && r.size.y > 0; p = p->parent()) {
        eng::Node* clip = nullptr;
        for (auto& c : p->components())
            if (auto* source = dynamic_cast<eng::ClipSource*>(c.get()); source && c->enabled())
                clip = source->ClipNode();
        if (!clip || (!byCanvas && !clip->parent())) continue;
        const eng::Rect m = eng::ScreenRectOf(clip);
        const eng::Vec2 lo{std::max(r.min.x, m.min.x), std::max(r.min.y, m.min.y)};
        const eng::Vec2 hi{std::min(r.max().x, m.max().x), std::min(r.max().y, m.max().y)};
        r = {lo, {std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)}};
    }
    return r;
}

void CollectButtons(eng::Node* n, const std::string& path, eng::OrderedJson& out) {
    if (!n->activeInHierarchy()) return;
    if (auto* b = n->GetComponent<eng::Button>(); b && b->enabled() && b->interactable) {
        const eng::Rect view = VisibleRect(n);
        if (view.size.x > 0 && view.size.y > 0) {
            const eng::Rect r = eng::Screen::ViewToWindow(view);
            eng::OrderedJson button;
            button["path"] = path;
            button["rect"] = {r.min.x, r.min.y, r.size.x, r.size.y};
            // Cut by the view's edges (a layout wider or taller than the view): part of it unseen.
            const eng::Rect inner = VisibleRect(n, false);
            const float w = float(eng::Screen::width()), h = float(eng::Screen::height());
            button["cut"] = inner.min.x < -0.5f || inner.min.y < -0.5f || inner.max().x > w + 0.5f ||
                            inner.max().y > h + 0.5f;
            out.push_back(button);
        }
    }
    for (size_t i = 0; i < n->childCount(); ++i) {
        eng::Node* c = n->GetChild(i);
        CollectButtons(c, path + "/" + c->name(), out);
    }
}

// Every open screen with its active buttons, each by path (as a script's click names it) and
// rectangle in window pixels: [x, y, width, height], origin at the window's top left; a button
// that a scroll view shows in part gives the part shown, one it hides is left out; "cut" says
// that the view's edges hide part of it.
eng::OrderedJson CollectScreens() {
    eng::OrderedJson screens = eng::OrderedJson::array();
    for (const std::string& name : GuiSystem::activeUi()) {
        eng::OrderedJson screen;
        screen["name"] = name;
        eng::OrderedJson buttons = eng::OrderedJson::array();
        if (CCGui* gui = GuiSystem::FindUiByName(name); gui && gui->node())
            CollectButtons(gui->node(), name, buttons);
        screen["buttons"] = buttons;
        screens.push_back(screen);
    }
    return screens;
}
}  // namespace

namespace {
eng::OrderedJson EndOf(const Replay& r) {
    return {{"end", ReplayEndName(r.end)}, {"score", r.score}, {"steps", r.steps}};
}

// The level attempt as recorded so far (its whole input, as a link carries it), and a replay
// being played: what the recording ended on, what the playback reached, and whether they agree.
eng::OrderedJson ReplayState(const ReplaySession& session) {
    eng::OrderedJson out;
    const Replay& a = session.attempt();
    eng::OrderedJson attempt = {{"level", a.level}, {"seed", a.seed}, {"inProgress", session.inAttempt()}};
    attempt.update(EndOf(a));
    attempt["events"] = a.events.size();
    attempt["link"] = ReplayToLinkText(a);
    out["attempt"] = attempt;
    out["attemptsEnded"] = session.attemptsEnded();
    if (const Replay* p = session.playback()) {
        eng::OrderedJson playback = {{"level", p->level}, {"seed", p->seed}, {"recorded", EndOf(*p)}};
        playback["ended"] = session.playbackEnded();
        playback["reached"] = EndOf(session.Reached());
        playback["matches"] = session.PlaybackMatches();
        const eng::Node* tips = GuiSystem::TipHelper();
        const eng::Node* banner = tips ? tips->Find("ReplayBanner") : nullptr;
        playback["banner"] = banner && banner->activeInHierarchy();
        out["playback"] = playback;
    }
    return out;
}
}  // namespace

eng::OrderedJson CollectGameState() {
    eng::OrderedJson j;
    j["gameState"] = CCGame::GetStateName(CCGame::gameState());
    j["scene"] = eng::SceneManager::activeSceneName();
    j["openScreens"] = GuiSystem::activeUi();
    // The launch screen still covers the game (the menu under it takes no input yet).
    CCLauncher* launcher = CCLauncher::GetInstance();
    j["launchScreen"] = launcher && launcher->loadScreen();
    j["window"] = {eng::Screen::windowWidth(), eng::Screen::windowHeight()};
    // The app's life: away (hidden, unfocused, paused by the host) and its sounds suspended.
    j["app"] = {{"away", eng::platform::IsAway()},
                {"audioSuspended", eng::platform::AudioSuspended()},
                {"hostAudio", eng::platform::HostAudio()}};
    // The music player's clip (null while none is set, e.g. its file is still on its way).
    if (auto back = AudioSystem::FindPlayer("BACK"); back && back->audio() && back->audio()->clip)
        j["app"]["music"] = back->audio()->clip->name;
    else
        j["app"]["music"] = nullptr;
    j["screens"] = CollectScreens();
    if (DataSystem::running()) {
        j["user"] = DataSystem::GetUser().Info().ToJson();
        eng::OrderedJson runtime = eng::OrderedJson::object();
        runtime["selectLevel"] = DataSystem::GetRuntimeData<int>("selectLevel");
        j["runtime"] = runtime;
    }
    if (LevelManager* lm = LevelManager::GetInstance(); lm && lm->ccScene()) {
        eng::OrderedJson level;
        level["level"] = lm->curLevel();
        level["info"] = lm->ccScene()->Info().ToJson();
        level["temp"] = lm->ccScene()->Temp().ToJson();
        // The idle hint: whether it shows, and the balls it pulses (registry id, number).
        eng::OrderedJson hint;
        hint["enabled"] = LevelManager::HintEnabled();
        hint["showing"] = !lm->hintBalls().empty();
        eng::OrderedJson balls = eng::OrderedJson::array();
        for (const auto& ball : lm->hintBalls())
            if (ball) balls.push_back({{"id", ball->EntityId()}, {"number", ball->number}});
        hint["balls"] = balls;
        level["hint"] = hint;
        level["noMoveShakes"] = lm->noMoveShakes();
        // The board's balls where they lie (world units), e.g. for scripts that drag a link.
        eng::OrderedJson board = eng::OrderedJson::array();
        if (auto* table = lm->ccScene()->GetObjsOfType(SceneObjType::BALL))
            for (const auto& [id, obj] : *table) {
                auto* ball = dynamic_cast<Ball*>(obj.get());
                eng::Node* n = ball ? ball->GetNode() : nullptr;
                if (!n) continue;
                const eng::Vec3 p = n->position();
                board.push_back({{"id", ball->EntityId()}, {"number", ball->number}, {"x", p.x}, {"y", p.y}});
            }
        level["balls"] = board;
        j["level"] = level;
    }
    if (const ReplaySession* session = ReplaySession::Current()) j["replay"] = ReplayState(*session);
    return j;
}

bool WriteGameState(const std::string& file) {
    std::string text = CollectGameState().dump(2);
    std::filesystem::path p(file);
    std::filesystem::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << text << "\n";
        if (!out) {
            eng::Log::Error("dump-state: cannot write " + tmp.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, p, ec);
    if (ec) {
        eng::Log::Error("dump-state: cannot write " + file + ": " + ec.message());
        return false;
    }
    return true;
}
