/*
 * Drives start-up: a launcher component initialises the game once and puts up a launch screen,
 * which polls AssetLib every frame and passes the loaded fraction to a progress bar. Children are
 * looked up by path on first need and kept as handles, so a missing bar or label is skipped and
 * loading goes on. The launcher sets the screen's delay right after instantiating it, and the
 * screen destroys its own node once loading and delay are both done.
 */
#include "presentation/launch.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/render/props.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/cc_log.h"
#include "framework/cs_extensions.h"
#include "presentation/asset_lib.h"

namespace {

struct LauncherSlot {
    eng::Handle<eng::Component> instance;
};
// The one slot shared by GetInstance, Awake and OnDestroy. It lives in the engine's run state
// rather than in a static of this file.
eng::Handle<eng::Component>& Instance() {
    return eng::RunState<LauncherSlot>().instance;
}

// Accepts the style as a number or as an enum name. A missing key, another JSON type or a name
// that StringToEnum rejects by throwing gives the fallback, so a bad template value leaves the
// current style in place.
ProgressStyle ReadStyle(const eng::Json& p, const char* key, ProgressStyle fallback) {
    auto it = p.find(key);
    if (it == p.end()) return fallback;
    if (it->is_number_integer()) return static_cast<ProgressStyle>(it->get<int>());
    if (!it->is_string()) return fallback;
    try {
        return CSExtensions::StringToEnum<ProgressStyle>(it->get<std::string>());
    } catch (const std::exception&) {
        return fallback;
    }
}

}  // namespace

// ---------------------------------------------------------------- CCProgressBar

void CCProgressBar::Init(float min, float max, ProgressStyle progressStyle) {
    ccProgress = CCProgress(min, max, progressStyle);
    // A max of 0 counts as finished, which also avoids dividing by zero. Init(1, 4, style) starts
    // at 0.25 and so sets cur back to 1.
    SetProgress(max == 0 ? 1.0f : min / max);
}

// Takes a fraction, not an amount: with max 20, v = 0.45 gives cur = 9 and an x scale of 0.45,
// while v = 1.3 gives cur = 20 and a scale of 1. cur must be set before the label is written,
// because GetString reads it.
void CCProgressBar::SetProgress(float v) {
    ccProgress.cur = v < 1 ? ccProgress.max * v : ccProgress.max;
    if (eng::Node* b = bar()) b->SetLocalScale({std::min(v, 1.0f), 1, 1});
    if (eng::Text* t = label()) t->SetText(ccProgress.GetString());
}

eng::Node* CCProgressBar::bar() {
    // The search repeats on each call while the handle is empty, so a node added later is still
    // found. A handle given through SetBar takes precedence over the path.
    if (!bar_ && !barPath.empty() && node())
        if (eng::Node* n = node()->Find(barPath)) bar_ = n->handle();
    return bar_.get();
}

eng::Text* CCProgressBar::label() {
    if (!label_ && !labelPath.empty() && node())
        if (eng::Node* n = node()->Find(labelPath))
            if (auto* t = n->GetComponent<eng::Text>()) label_ = t->handle();
    // The cast holds because label_ is only ever filled from an eng::Text, here or in SetLabel.
    return static_cast<eng::Text*>(label_.get());
}

void CCProgressBar::SetBar(eng::Node* n) {
    bar_ = n ? n->handle() : eng::Handle<eng::Node>();
}
void CCProgressBar::SetLabel(eng::Text* t) {
    label_ = t ? t->handle() : eng::Handle<eng::Component>();
}

void CCProgressBar::Load(const eng::Json& p) {
    eng::props::Read(p, "bar", barPath);
    eng::props::Read(p, "label", labelPath);
    ccProgress.type = ReadStyle(p, "progressStyle", ccProgress.type);
}

void CCProgressBar::Save(eng::Json& p) const {
    if (!barPath.empty()) p["bar"] = barPath;
    if (!labelPath.empty()) p["label"] = labelPath;
    p["progressStyle"] = CSExtensions::EnumToString(ccProgress.type);
}

// ---------------------------------------------------------------- CCLaunchScreen

CCProgressBar* CCLaunchScreen::ccProgressBar() {
    if (!bar_ && node()) {
        eng::Node* n = progressBarPath.empty() ? node() : node()->Find(progressBarPath);
        if (n)
            if (auto* b = n->GetComponent<CCProgressBar>()) bar_ = b->handle();
    }
    return static_cast<CCProgressBar*>(bar_.get());
}

void CCLaunchScreen::SetProgressBar(CCProgressBar* bar) {
    bar_ = bar ? bar->handle() : eng::Handle<eng::Component>();
}

void CCLaunchScreen::Start() {
    if (CCProgressBar* bar = ccProgressBar()) {
        bar->Init(0, AssetLib::GetMaxProgress(), progressStyle);
    } else if (!warned_) {
        // Without a bar the screen still closes when loading is done; it just shows nothing.
        warned_ = true;
        CCLog::E("CCLaunchScreen: no progress bar at \"" + progressBarPath + "\"");
    }
}

void CCLaunchScreen::Update() {
    // Counts down in place: 1.2 with frames of 0.5 s goes 0.7, 0.2, -0.3, so the third update lets
    // the screen close.
    delayTime -= eng::Time::deltaTime();
}

// If assets finish before the delay, the bar stays full until delayTime reaches 0. completed_ is
// set first so that the closing branch runs only once.
void CCLaunchScreen::LateUpdate() {
    if (completed_) return;
    CCProgressBar* bar = ccProgressBar();
    const float percent = AssetLib::GetPercent();
    if (percent >= 1 && delayTime <= 0) {
        completed_ = true;
        if (bar) bar->SetProgress(1);
        eng::Node::Destroy(node());
        return;
    }
    if (bar) bar->SetProgress(percent);
}

void CCLaunchScreen::Load(const eng::Json& p) {
    eng::props::Read(p, "progressBar", progressBarPath);
    progressStyle = ReadStyle(p, "progressStyle", progressStyle);
    eng::props::Read(p, "delayTime", delayTime);
}

void CCLaunchScreen::Save(eng::Json& p) const {
    p["progressBar"] = progressBarPath;
    p["progressStyle"] = CSExtensions::EnumToString(progressStyle);
    p["delayTime"] = delayTime;
}

// ---------------------------------------------------------------- CCLauncher

CCLauncher* CCLauncher::GetInstance() {
    return static_cast<CCLauncher*>(Instance().get());
}

void CCLauncher::InitDefaulSet() {
    eng::Application::SetTargetFrameRate(CCConfig::FPS);
}

CCLaunchScreen* CCLauncher::loadScreen() const {
    return static_cast<CCLaunchScreen*>(loadScreen_.get());
}

// Only the launcher that finds the game not yet running claims the slot and survives scene loads.
// A later one returns before touching either, so GetInstance keeps pointing at the first.
void CCLauncher::Awake() {
    if (CCGame::IsRunning()) {
        // "Main" loaded again after start-up: back to the main menu.
        CCGame::Begin();
        return;
    }
    node()->DontDestroyOnLoad();
    Instance() = handle();
    InitDefaulSet();
    CCGame::Init();
    if (loadScreenRes.empty()) return;
    eng::TemplatePtr tpl = eng::Resources::LoadTemplate(loadScreenRes);
    eng::Node* screen = tpl ? eng::Instantiate(tpl, nullptr) : nullptr;
    if (!screen) return;  // no launch screen: start-up goes on behind the scene's own content
    auto* ls = screen->GetComponent<CCLaunchScreen>();
    if (!ls) {
        // A screen added here has an empty progressBarPath, so it looks for the bar on its own
        // node.
        ls = screen->AddComponent<CCLaunchScreen>();
        ls->SetTypeName("CCLaunchScreen");
    }
    // Replaces any delay the template itself carried.
    ls->delayTime = launchDelayTime;
    loadScreen_ = ls->handle();
}

void CCLauncher::OnDestroy() {
    // The check matters for later launchers: destroying one of them must not empty the slot held
    // by the first.
    if (Instance().get() == this) Instance() = nullptr;
}

void CCLauncher::Load(const eng::Json& p) {
    eng::props::Read(p, "loadScreenRes", loadScreenRes);
    eng::props::Read(p, "launchDelayTime", launchDelayTime);
}

void CCLauncher::Save(eng::Json& p) const {
    p["loadScreenRes"] = loadScreenRes;
    p["launchDelayTime"] = launchDelayTime;
}
