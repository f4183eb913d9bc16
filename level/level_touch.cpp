// LevelManager: the link gesture, the score preview and the link line.
#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/cc_scene.h"
#include "framework/msg_system.h"
#include "framework/touch_dispather.h"
#include "level/level_manager.h"
#include "level/trigger.h"

namespace {

// Turns touch messages into a link of neighbouring balls that share a number, and shows that link
// while it changes. A press picks the first ball and moves the input state from START to TOUCH;
// drag moves then lengthen or shorten selectBalls, and a cancel empties it and goes back to START.
// Each change to selectBalls is followed by UpDateScoreText, which shows, moves or hides the score
// panel, while accepted drag moves also redraw the line and the trigger previews. The line reaches
// the screen through a camera and texture of its own, and DrawLine builds whatever part of that
// rig is absent.
constexpr float kLinkDistance = 1.2f;   // world units between the centres of two linked balls
// The line's camera has to use the board's own half height (12.8 units from top to bottom), or the
// line in its texture would not lie over the balls.
constexpr float kBoardViewSize = 6.4f;  // half height of the board's view

const TouchDispathInfo* TouchInfo(const Args& args) {
    return ArgPtr<TouchDispathInfo>(args, 0);
}

// Compares pointers, not numbers: two balls that both show 8 are still different entries.
bool Contains(const LevelManager::BallList& list, const LevelManager::BallPtr& ball) {
    return std::find(list.begin(), list.end(), ball) != list.end();
}

// A press on the interface belongs to it, not to the board under it: a button of the HUD, or a
// screen open over the board (the guide, the pause screen, the end screens) that takes the
// pointer. The bomb prompt takes none, so its tap reaches the board.
bool PressedOnInterface(const TouchDispathInfo* info) {
    return info && eng::RaycastUI(info->lastInputPos.xy()) != nullptr;
}

}  // namespace

// Casts a ray straight down from the touched point, so a touch in the gap above a ball resolves to
// the ball beneath it. The result is null without a camera, a hit, the "Ball" tag or a BallRefer,
// and callers treat all of these as no ball.
LevelManager::BallPtr LevelManager::FindBallAtScreen(eng::Vec3 screenPos) const {
    TouchDispather* touch = TouchDispather::GetInstance();
    eng::Camera* cam = touch ? touch->rootCamera() : nullptr;
    if (!cam) return nullptr;
    const eng::Vec3 origin = cam->ScreenPointToRayOrigin(screenPos);
    eng::RaycastHit2D hit = eng::Physics2D::Raycast(origin.xy(), {0, -1}, 1000, eng::Layers::Mask({"Ball"}));
    if (!hit || !hit.collider->node() || hit.collider->node()->tag() != "Ball") return nullptr;
    auto* refer = hit.collider->node()->GetComponent<BallRefer>();
    return refer ? refer->GetBall() : nullptr;
}

void LevelManager::OnTouchStart(const Args& args) {
    // Emptied ahead of the early returns, so even a press that the checks below turn away clears
    // it.
    lastBallList.clear();
    if (levelInputState == LevelInputState::READY) return;
    const TouchDispathInfo* info = TouchInfo(args);
    if (PressedOnInterface(info)) return;
    BallPtr ball = info ? FindBallAtScreen(info->lastInputPos) : nullptr;
    if (!ball) {
        // A miss is announced in every state but READY, so the listener also hears of it when no
        // bomb is being aimed.
        MsgSystem::Dispatch(CCConfig::MsgKey::SELECT_BALL_FOR_BOMB, {false});
        return;
    }
    if (levelInputState == LevelInputState::SELECT) {
        MsgSystem::Dispatch(CCConfig::MsgKey::SELECT_BALL_FOR_BOMB, {true, ball});
        return;
    }
    // Only START opens a link. A press in TOUCH or a disabled state falls through here and changes
    // nothing.
    if (levelInputState == LevelInputState::START && !Contains(selectBalls, ball)) {
        selectBalls.push_back(ball);
        UpDateScoreText();
        levelInputState = LevelInputState::TOUCH;
    }
}

// Handles one drag step. The ball under the finger counts only if it has the last ball's number
// and lies close enough to it; otherwise the link, line and previews stay as they were.
void LevelManager::OnTouchMove(const Args& args) {
    if (levelInputState != LevelInputState::TOUCH || selectBalls.empty()) return;
    const TouchDispathInfo* info = TouchInfo(args);
    BallPtr ball = info ? FindBallAtScreen(info->curInputPos) : nullptr;
    if (!ball) return;
    // A reference into selectBalls, so it must not be used after the erase or push_back below,
    // which can leave it dangling.
    const BallPtr& last = selectBalls.back();
    if (ball->number != last->number || !ball->GetNode() || !last->GetNode()) return;
    // The limit itself is excluded: centres 1.19 apart link, centres exactly kLinkDistance apart
    // do not. The last ball passes too, at distance 0, and is sorted out further down.
    if (!(eng::Distance(ball->GetNode()->position(), last->GetNode()->position()) < kLinkDistance)) return;

    // The previews follow the link's length before this move.
    const size_t count = selectBalls.size();
    // Takes back the previous step's previews, so beams stand at one ball only. This runs before
    // the check for the last ball: when a link has just grown from 2 to 3, the next move on that
    // same ball counts 3 and brings up the first beam.
    if (triggerPool) triggerPool->Clear();
    if (count >= 5) {
        TriggerStart(ball, 0, false);
        TriggerStart(ball, 90, false);
    } else if (count >= 3) {
        TriggerStart(ball, 0, false);
    }

    auto it = std::find(selectBalls.begin(), selectBalls.end(), ball);
    if (it != selectBalls.end()) {
        if (it + 1 == selectBalls.end()) return;       // still on the last ball
        // With A, B, C, D linked, dragging from D onto a B within reach leaves A, B.
        selectBalls.erase(it + 1, selectBalls.end());  // stepping back
    } else {
        selectBalls.push_back(ball);
    }
    UpDateScoreText();
    DrawLine(0.1f, eng::Color::White(), selectBalls);
}

void LevelManager::OnTouchCancel(const Args&) {
    if (levelInputState != LevelInputState::TOUCH) return;
    levelInputState = LevelInputState::START;
    selectBalls.clear();
    UpDateScoreText();
}

// Places one trigger from the pool on the ball. The collider's enabled flag is what separates a
// live trigger from a preview, and FadePreviewBeams relies on it.
void LevelManager::TriggerStart(const BallPtr& ball, float rotate, bool enabled) {
    eng::Node* ballNode = ball ? ball->GetNode() : nullptr;
    if (!triggerPool || !ballNode) return;
    const eng::Vec3 at = ballNode->position();
    eng::Node* trigger = triggerPool->Add(PoolScaleType::RECYCLE, at.xy());
    if (!trigger) return;
    trigger->SetPosition(at + eng::Vec3{0, 0, -1});
    trigger->SetRotation(rotate);
    if (auto* box = trigger->GetComponent<eng::BoxCollider2D>()) box->SetEnabled(enabled);
    // A preview is a faint beam. A live trigger's sweep flares across the jar for a moment; the
    // trigger itself stays unseen until its first catch (which may come much later, or never).
    std::vector<eng::Image*> beams;
    trigger->GetComponentsInChildren(beams);
    for (auto* beam : beams) {
        // A recycled trigger may still carry the fade started by FadePreviewBeams, which would go
        // on pulling the new alpha towards 0.
        eng::Tween::KillAll(beam->node());
        beam->color.a = enabled ? 0.0f : 0.4f;
    }
    if (enabled) PlayFlash("Prefab/BeamFlash", at + eng::Vec3{0, 0, -1}, rotate, 0.5f);
}

// The previews' nodes stay after the release until the next drag move (the trigger pool takes
// them back then), but their beams fade out with the finger.
void LevelManager::FadePreviewBeams() {
    for (eng::Node* root : eng::SceneManager::Roots()) {
        if (!root->activeSelf() || !root->GetComponent<Trigger>()) continue;
        auto* box = root->GetComponent<eng::BoxCollider2D>();
        // An enabled collider marks a live trigger, whose beams must be left alone.
        if (box && box->enabled()) continue;
        std::vector<eng::Image*> beams;
        root->GetComponentsInChildren(beams);
        for (auto* beam : beams) {
            // The tween runs on after this call, so it holds a handle and looks the image up at
            // each step; a raw pointer could outlive the image.
            eng::Handle<eng::Component> image = beam->handle();
            eng::Tween::Value(
                beam->color.a, 0.0f, 0.15f,
                [image](float a) {
                    if (auto* img = static_cast<eng::Image*>(image.get())) img->color.a = a;
                },
                beam->node());
        }
    }
}

void LevelManager::UpDateScoreText() {
    eng::Node* panel = scorePanel.get();
    if (!panel) return;
    if (selectBalls.empty()) {
        panel->SetActive(false);
        return;
    }
    // Must be read before SetActive(true), which would make it false every time. It forces the
    // bump and the snap when the panel reappears, even if the score equals the text left from the
    // last link.
    const bool appearing = !panel->activeSelf();
    panel->SetActive(true);
    if (eng::Node* textNode = scoreText.get())
        if (auto* text = textNode->GetComponent<eng::Text>(); text && combineManager) {
            const std::string score = std::to_string(combineManager->Combine(selectBalls).score);
            if (score != text->text() || appearing) {
                text->SetText(score);
                // A small bump each time the link grows (or shrinks) its score.
                eng::Tween::KillAll(panel);
                panel->SetLocalScale({1.15f, 1.15f, 1});
                eng::Tween::ScaleTo(panel, 1.0f, 0.14f).SetEase(eng::Ease::OutQuad);
            }
        }
    FollowLinkWithScore(appearing);
}

// The preview rides just above the link's last ball (below it when that ball is up by the rim),
// kept inside the jar's walls.
void LevelManager::FollowLinkWithScore(bool snap) {
    eng::Node* panel = scorePanel.get();
    eng::Node* last = selectBalls.empty() || !selectBalls.back() ? nullptr : selectBalls.back()->GetNode();
    if (!panel || !last) return;
    constexpr float kAbove = 1.2f, kHighest = 3.2f, kSide = 2.3f;
    const eng::Vec3 at = last->position();
    eng::Vec3 target{std::clamp(at.x, -kSide, kSide), at.y + kAbove, panel->position().z};
    if (target.y > kHighest) target.y = at.y - kAbove;
    scorePanelTarget_ = target;
    if (snap) panel->SetPosition(target);
}

// --- the link line --------------------------------------------------------------------------------

std::shared_ptr<LineMaterial> LevelManager::LoadMaterial() {
    const std::string path = "Texture/Materials/lineRenderMat";
    auto text = eng::Resources::LoadText(path);
    if (!text) return nullptr;
    auto mat = std::make_shared<LineMaterial>();
    mat->name = path;
    try {
        auto j = eng::ParseJson(*text);
        mat->shader = j.value("shader", mat->shader);
        mat->blend = j.value("blend", mat->blend);
    } catch (const std::exception& e) {
        CCLog::W("Line material " + path + " is not valid JSON: " + e.what());
    }
    return mat;
}

std::shared_ptr<LineMaterial> LevelManager::CreateMaterial() {
    auto mat = std::make_shared<LineMaterial>();
    mat->name = "Hidden/Internal-Colored";
    mat->shader = "colored";
    mat->blend = "alpha";  // source alpha, one minus source alpha; no culling, no depth writes
    mat->hidden = true;
    return mat;
}

// Builds the camera and the raw image that shows its texture. The texture takes the screen's size
// at this moment, at least 1 by 1, and is not resized here.
eng::Camera* LevelManager::CreateLineCamera() {
    eng::Node* camNode = eng::Node::Create("LRCamera");
    auto* cam = camNode->AddComponent<eng::Camera>();
    auto texture = std::make_shared<eng::RenderTexture>(std::max(1, eng::Screen::width()),
                                                        std::max(1, eng::Screen::height()));
    cam->clearFlags = eng::CameraClear::SolidColor;
    // A transparent background leaves the board visible around the line.
    cam->backgroundColor = eng::Color::Clear();
    camNode->SetLocalPosition({0, 0, -100});
    camNode->SetLocalRotation(0);
    cam->cullingMask = eng::Layers::Mask({"Line"});
    cam->orthographic = true;
    cam->orthographicSize = kBoardViewSize;
    cam->targetTexture = texture;

    eng::Node* fore = ccScene ? ccScene->GetRootByLayerName(LayerName::FORE) : nullptr;
    eng::Node* grapher = eng::Node::Create("GrapherRawImage", fore);
    grapher_ = grapher->handle();
    // Kept off the layer "Line", so the line's camera does not draw its own output.
    grapher->SetLayer("Default");
    auto* raw = grapher->AddComponent<eng::RawImage>();
    raw->renderTexture = texture;
    // The image stretches over its whole parent; if it took the pointer, PressedOnInterface would
    // claim presses meant for the balls.
    raw->raycastTarget = false;
    grapher->rect();
    grapher->SetLocalPosition({0, 0, 0});
    grapher->SetAnchors({0, 0}, {1, 1});
    grapher->SetOffsets({0, 0}, {0, 0});
    grapher->SetLocalScale({1, 1, 1});
    return cam;
}

namespace {

eng::LineRenderer* MakeLineNode(int sortingLayer) {
    eng::Node* lineNode = eng::Node::Create("LineHandler");
    lineNode->SetLayer("Line");
    auto* line = lineNode->AddComponent<eng::LineRenderer>();
    // World space lets DrawLine pass ball positions directly, wherever the line's node stands.
    line->useWorldSpace = true;
    line->sortingLayerID = sortingLayer;
    return line;
}

}  // namespace

void LevelManager::InitLineHandler() {
    lineHandler.mat = LoadMaterial();
    eng::Camera* cam = CreateLineCamera();
    // The handle pairs the camera with its life, which lets DrawLine notice that the camera is
    // gone and make another.
    lineHandler.renderCamera = eng::Handle<eng::Camera>(cam, cam->handle().life());
    eng::LineRenderer* line = MakeLineNode(node()->layer());
    lineHandler.line = eng::Handle<eng::LineRenderer>(line, line->handle().life());
}

// Redraws the whole polyline from the given balls, first replacing any camera, material or line
// that is missing.
void LevelManager::DrawLine(float width, eng::Color color, const BallList& balls) {
    if (!lineHandler.renderCamera) {
        eng::Camera* cam = CreateLineCamera();
        lineHandler.renderCamera = eng::Handle<eng::Camera>(cam, cam->handle().life());
    }
    if (!lineHandler.mat) lineHandler.mat = CreateMaterial();
    if (!lineHandler.line) {
        eng::LineRenderer* made = MakeLineNode(node()->layer());
        lineHandler.line = eng::Handle<eng::LineRenderer>(made, made->handle().life());
    }
    eng::LineRenderer* line = lineHandler.line.get();
    line->numCornerVertices = 5;
    line->numCapVertices = 5;
    line->startColor = line->endColor = color;
    line->startWidth = line->endWidth = width;

    const int n = static_cast<int>(balls.size());
    // Has to come before the point count: for n = 0, 5n - 4 is -4, which as a size_t would ask for
    // an enormous vector.
    if (n == 0) {
        line->SetPositionCount(0);
        return;
    }
    // Each segment is cut into five equal pieces: 5n - 4 points.
    std::vector<eng::Vec3> points(static_cast<size_t>(5 * n - 4));
    for (int i = 0; i < n; ++i) {
        eng::Node* a = balls[static_cast<size_t>(i)] ? balls[static_cast<size_t>(i)]->GetNode() : nullptr;
        const eng::Vec3 pa = a ? a->position() : eng::Vec3{};
        // Ball i sits at index 5i, with four points between neighbours. Three balls give 11
        // points, the balls at 0, 5 and 10; a single ball gives one point.
        points[static_cast<size_t>(5 * i)] = pa;
        if (i + 1 >= n) break;
        eng::Node* b =
            balls[static_cast<size_t>(i + 1)] ? balls[static_cast<size_t>(i + 1)]->GetNode() : nullptr;
        const eng::Vec3 d = ((b ? b->position() : pa) - pa) / 5.0f;
        for (int k = 1; k <= 4; ++k) points[static_cast<size_t>(5 * i + k)] = pa + d * static_cast<float>(k);
    }
    line->SetPositions(points);
}

// Hides the line by dropping its points. The rig is kept for the next DrawLine, and nothing is
// created if there is no line yet.
void LevelManager::ClearLine() {
    if (eng::LineRenderer* line = lineHandler.line.get()) line->SetPositionCount(0);
}
