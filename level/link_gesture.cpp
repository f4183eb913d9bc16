#include "level/link_gesture.h"

#include <algorithm>
#include <cmath>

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
#include "level/link_tip.h"
#include "level/trigger.h"

namespace {

constexpr float kBoardViewSize = 6.4f;  // half height of the board's view

const TouchDispathInfo* TouchInfo(const Args& args) {
    return ArgPtr<TouchDispathInfo>(args, 0);
}

bool Contains(const LevelManager::BallList& list, const LevelManager::BallPtr& ball) {
    return std::find(list.begin(), list.end(), ball) != list.end();
}

// A press on the interface belongs to it, not to the board under it: a button of the HUD, or a
// screen open over the board (the guide, the pause screen, the end screens) that takes the
// pointer. The bomb prompt takes none, so its tap reaches the board.
bool PressedOnInterface(const TouchDispathInfo* info) {
    return info && eng::RaycastUI(info->lastInputPos.xy()) != nullptr;
}

// Where a gesture's point lies on the board: the dispatcher's board point, or (a message made
// without one) its pixels through the board's camera.
bool BoardPointOf(const TouchDispathInfo* info, bool latest, eng::Vec2& out) {
    if (!info) return false;
    if (info->onBoard) {
        out = latest ? info->curBoardPos : info->lastBoardPos;
        return true;
    }
    TouchDispather* touch = TouchDispather::GetInstance();
    eng::Camera* cam = touch ? touch->rootCamera() : nullptr;
    if (!cam) return false;
    out = cam->ScreenPointToRayOrigin(latest ? info->curInputPos : info->lastInputPos).xy();
    return true;
}

}  // namespace

LinkGesture::BallPtr LinkGesture::FindBallAtScreen(eng::Vec3 screenPos) const {
    TouchDispather* touch = TouchDispather::GetInstance();
    eng::Camera* cam = touch ? touch->rootCamera() : nullptr;
    if (!cam) return nullptr;
    return FindBallAt(cam->ScreenPointToRayOrigin(screenPos).xy());
}

LinkGesture::BallPtr LinkGesture::FindBallAt(eng::Vec2 boardPos) const {
    eng::RaycastHit2D hit = eng::Physics2D::Raycast(boardPos, {0, -1}, 1000, eng::Layers::Mask({"Ball"}));
    if (!hit || !hit.collider->node() || hit.collider->node()->tag() != "Ball") return nullptr;
    auto* refer = hit.collider->node()->GetComponent<BallRefer>();
    return refer ? refer->GetBall() : nullptr;
}

void LinkGesture::Press(const Args& args) {
    if (level_.inputState_ == LevelInputState::READY) return;
    const TouchDispathInfo* info = TouchInfo(args);
    eng::Vec2 at;
    const bool located = BoardPointOf(info, false, at);
    if (located) TrackPointer(at);
    if (PressedOnInterface(info)) return;
    BallPtr ball = located ? FindBallAt(at) : nullptr;
    refusedBall_.reset();
    if (!ball) {
        MsgSystem::Dispatch(CCConfig::MsgKey::SELECT_BALL_FOR_BOMB, {false});
        return;
    }
    if (level_.inputState_ == LevelInputState::SELECT) {
        MsgSystem::Dispatch(CCConfig::MsgKey::SELECT_BALL_FOR_BOMB, {true, ball});
        return;
    }
    if (level_.inputState_ == LevelInputState::START && !Contains(selectBalls_, ball)) {
        selectBalls_.push_back(ball);
        UpDateScoreText();
        level_.inputState_ = LevelInputState::TOUCH;
        SingLink(true);
    } else if (level_.inputState_ == LevelInputState::DISABLE && level_.resultStep() == ResultStep::NONE) {
        RefuseBall(ball);  // the board is still busy with the last merge
    }
}

void LinkGesture::Move(const Args& args) {
    if (level_.inputState_ != LevelInputState::TOUCH || selectBalls_.empty()) return;
    const TouchDispathInfo* info = TouchInfo(args);
    eng::Vec2 at;
    const bool located = BoardPointOf(info, true, at);
    if (located) TrackPointer(at);
    BallPtr ball = located ? FindBallAt(at) : nullptr;
    if (!ball) {
        refusedBall_.reset();  // off the balls: the next one tried is a new try
        return;
    }
    const BallPtr last = selectBalls_.back();
    if (ball == last || !ball->GetNode() || !last->GetNode()) return;
    // A ball of another number, or one a hair too far (balls exactly the link distance apart
    // look touching), is refused where the player can see it.
    if (ball->number != last->number ||
        !(eng::Distance(ball->GetNode()->position(), last->GetNode()->position()) <
          LevelManager::LinkDistance)) {
        if (!Contains(selectBalls_, ball)) RefuseBall(ball);
        return;
    }

    // The previews follow the link's length before this move.
    const size_t count = selectBalls_.size();
    if (level_.effects().triggerPool()) level_.effects().triggerPool()->Clear();
    if (count >= 5) {
        TriggerStart(ball, 0, false);
        TriggerStart(ball, 90, false);
    } else if (count >= 3) {
        TriggerStart(ball, 0, false);
    }

    auto it = std::find(selectBalls_.begin(), selectBalls_.end(), ball);
    const bool grew = it == selectBalls_.end();
    if (!grew) {
        selectBalls_.erase(it + 1, selectBalls_.end());  // stepping back
    } else {
        selectBalls_.push_back(ball);
    }
    refusedBall_.reset();
    UpDateScoreText();
    DrawLinkLine();
    SingLink(grew);
}

void LinkGesture::TrackPointer(eng::Vec2 boardPos) {
    pointerSeen_ = true;
    pointer_ = {boardPos.x, boardPos.y, 0};
}

// The line through the link, and on from its last ball to the finger (cut into five as well), so
// the line's end is always under the finger while dragging.
void LinkGesture::DrawLinkLine() {
    DrawLine(LevelManager::LinkLineWidth(selectBalls_.size()), eng::Color::White(), selectBalls_);
    eng::LineRenderer* line = lineHandler_.line.get();
    eng::Node* last = selectBalls_.empty() || !selectBalls_.back() ? nullptr : selectBalls_.back()->GetNode();
    if (!line || !last || !pointerSeen_) return;
    const eng::Vec3 from = last->position();
    const eng::Vec3 to{pointer_.x, pointer_.y, from.z};
    if (eng::Distance(from, to) < 0.05f) return;  // the finger on the ball's centre
    std::vector<eng::Vec3> points = line->positions();
    if (points.empty()) points.push_back(from);
    const eng::Vec3 d = (to - from) / 5.0f;
    for (int k = 1; k <= 5; ++k) points.push_back(from + d * static_cast<float>(k));
    line->SetPositions(points);
}

void LinkGesture::Cancel() {
    if (level_.inputState_ != LevelInputState::TOUCH) return;
    level_.inputState_ = LevelInputState::START;
    Clear();
}

void LinkGesture::PopLast() {
    selectBalls_.pop_back();
    UpDateScoreText();
}

void LinkGesture::Clear() {
    selectBalls_.clear();
    UpDateScoreText();
}

void LinkGesture::Forget(const BallPtr& ball) {
    if (!Contains(selectBalls_, ball)) return;
    std::erase(selectBalls_, ball);
    UpDateScoreText();
}

void LinkGesture::FindScoreTip(eng::Node* levelNode) {
    if (eng::Node* panel = levelNode->Find("Container/FORE/Score")) scorePanel_ = panel->handle();
    if (eng::Node* text = levelNode->Find("Container/FORE/Score/Text")) scoreText_ = text->handle();
}

// The link's score preview glides after the link's end.
void LinkGesture::GlideScoreTip(float dt) {
    if (eng::Node* panel = scorePanel_.get(); panel && panel->activeSelf()) {
        const float k = 1.0f - std::exp(-18.0f * dt);
        const eng::Vec3 p = panel->position();
        panel->SetPosition(p + (scorePanelTarget_ - p) * k);
    }
}

// --- the controller's touch listener --------------------------------------------------------------

void LevelManager::OnTouchStart(const Args& args) {
    result_.ForgetLastMerge();
    idleTime_ = 0;  // any touch puts the hint away and starts its wait again
    ClearHint();
    gesture_.Press(args);
}

void LevelManager::OnTouchMove(const Args& args) {
    gesture_.Move(args);
}

void LevelManager::OnTouchCancel(const Args&) {
    gesture_.Cancel();
}

// The release: the result takes the link.
void LevelManager::OnTouchEnd(const Args&) {
    if (inputState_ != LevelInputState::TOUCH) return;
    result_.Release();
}

void LinkGesture::TriggerStart(const BallPtr& ball, float rotate, bool enabled) {
    eng::Node* ballNode = ball ? ball->GetNode() : nullptr;
    if (!level_.effects().triggerPool() || !ballNode) return;
    const eng::Vec3 at = ballNode->position();
    eng::Node* trigger = level_.effects().triggerPool()->Add(PoolScaleType::RECYCLE, at.xy());
    if (!trigger) return;
    trigger->SetPosition(at + eng::Vec3{0, 0, -1});
    trigger->SetRotation(rotate);
    if (auto* box = trigger->GetComponent<eng::BoxCollider2D>()) box->SetEnabled(enabled);
    // A preview is a faint beam. A live trigger's sweep flares across the jar for a moment; the
    // trigger itself stays unseen until its first catch (which may come much later, or never).
    std::vector<eng::Image*> beams;
    trigger->GetComponentsInChildren(beams);
    for (auto* beam : beams) {
        eng::Tween::KillAll(beam->node());
        beam->color.a = enabled ? 0.0f : 0.4f;
    }
    if (enabled) level_.PlayFlash("Prefab/BeamFlash", at + eng::Vec3{0, 0, -1}, rotate, 0.5f);
}

// The previews' nodes stay after the release until the next drag move (the trigger pool takes
// them back then), but their beams fade out with the finger.
void LinkGesture::FadePreviewBeams() {
    for (eng::Node* root : eng::SceneManager::Roots()) {
        if (!root->activeSelf() || !root->GetComponent<Trigger>()) continue;
        auto* box = root->GetComponent<eng::BoxCollider2D>();
        if (box && box->enabled()) continue;
        std::vector<eng::Image*> beams;
        root->GetComponentsInChildren(beams);
        for (auto* beam : beams) {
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

void LinkGesture::UpDateScoreText() {
    eng::Node* panel = scorePanel_.get();
    if (!panel) return;
    if (selectBalls_.empty()) {
        panel->SetActive(false);
        return;
    }
    const bool appearing = !panel->activeSelf();
    panel->SetActive(true);
    if (eng::Node* textNode = scoreText_.get())
        if (auto* text = textNode->GetComponent<eng::Text>(); text && level_.combineManager()) {
            const CombineReport report = level_.combineManager()->Combine(selectBalls_);
            const std::string score = std::to_string(report.score);
            if (score != text->text() || appearing) {
                text->SetText(score);
                // A small bump each time the link grows (or shrinks) its score.
                eng::Tween::KillAll(panel);
                panel->SetLocalScale({1.15f, 1.15f, 1});
                eng::Tween::ScaleTo(panel, 1.0f, 0.14f).SetEase(eng::Ease::OutQuad);
            }
            ShowMergePreview(report.isSuccess ? report.number : 0);
        }
    FollowLinkWithScore(appearing);
}

// Beside the score, an arrow and the ball the link will become, in that ball's colour. A lone
// ball becomes nothing: its score sits alone in the middle.
void LinkGesture::ShowMergePreview(int number) {
    eng::Node* panel = scorePanel_.get();
    eng::Node* textNode = scoreText_.get();
    if (!panel || !textNode) return;
    eng::Node* arrow = panel->Find("Arrow");
    eng::Node* merge = panel->Find("Merge");
    const bool shown = number > 0 && merge;
    if (arrow) arrow->SetActive(shown);
    if (merge) merge->SetActive(shown);
    textNode->SetAnchors({0, 0}, {shown ? 0.54f : 1.0f, 1});
    textNode->SetOffsets({16, 4}, {shown ? 0.0f : -16.0f, -4});
    if (!shown) return;
    if (auto* text = merge->GetComponent<eng::Text>()) {
        text->SetText(Ball::NumToString(number));
        const eng::Color c = LevelManager::BallColor(number);
        text->color = {0.35f + 0.65f * c.r, 0.35f + 0.65f * c.g, 0.35f + 0.65f * c.b, 1};
    }
}

// The tip keeps clear of the link (its balls, its line, the finger) and hides as few of the
// balls next to the link's end as it can, counting most the balls the link could take next. It
// keeps its spot until another is clearly better, so it does not hop about while the finger moves.
void LinkGesture::FollowLinkWithScore(bool snap) {
    eng::Node* panel = scorePanel_.get();
    eng::Node* last = selectBalls_.empty() || !selectBalls_.back() ? nullptr : selectBalls_.back()->GetNode();
    if (!panel || !last) return;
    const eng::Vec3 at = last->position();
    const int number = selectBalls_.back()->number;

    LinkTipQuery query;
    for (const BallPtr& b : selectBalls_)
        if (eng::Node* n = b ? b->GetNode() : nullptr) query.link.push_back(n->position().xy());
    if (pointerSeen_ && level_.inputState_ == LevelInputState::TOUCH) query.finger = pointer_.xy();
    if (level_.ccScene())
        for (SceneObjType type : {SceneObjType::BALL, SceneObjType::FRUIT, SceneObjType::CHOCOLATE}) {
            const auto* table = level_.ccScene()->GetObjsOfType(type);
            if (!table) continue;
            for (const auto& [id, obj] : *table) {
                eng::Node* n = obj ? obj->GetNode() : nullptr;
                if (!n || !n->activeInHierarchy()) continue;
                const eng::Vec3 p = n->position();
                const float d = eng::Distance(p, at);
                if (d > 2.6f) continue;
                auto* ball = type == SceneObjType::BALL ? dynamic_cast<Ball*>(obj.get()) : nullptr;
                if (ball && Contains(selectBalls_, ball->weak_from_this().lock())) continue;
                float weight = d < 1.3f ? 2.0f : 1.0f;
                if (ball && ball->number == number) weight = 3.0f;
                query.others.push_back({p.xy(), weight});
            }
        }
    query.current = snap ? -1 : tipSpot_;
    const LinkTipPlace place = PlaceLinkTip(query);
    tipSpot_ = place.spot;
    scorePanelTarget_ = {place.centre.x, place.centre.y, panel->position().z};
    if (snap) panel->SetPosition(scorePanelTarget_);
}

// --- the link line --------------------------------------------------------------------------------

std::shared_ptr<LineMaterial> LinkGesture::LoadMaterial() {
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

std::shared_ptr<LineMaterial> LinkGesture::CreateMaterial() {
    auto mat = std::make_shared<LineMaterial>();
    mat->name = "Hidden/Internal-Colored";
    mat->shader = "colored";
    mat->blend = "alpha";  // source alpha, one minus source alpha; no culling, no depth writes
    mat->hidden = true;
    return mat;
}

eng::Camera* LinkGesture::CreateLineCamera() {
    eng::Node* camNode = eng::Node::Create("LRCamera");
    auto* cam = camNode->AddComponent<eng::Camera>();
    auto texture = std::make_shared<eng::RenderTexture>(std::max(1, eng::Screen::width()),
                                                        std::max(1, eng::Screen::height()));
    cam->clearFlags = eng::CameraClear::SolidColor;
    cam->backgroundColor = eng::Color::Clear();
    camNode->SetLocalPosition({0, 0, -100});
    camNode->SetLocalRotation(0);
    cam->cullingMask = eng::Layers::Mask({"Line"});
    cam->orthographic = true;
    cam->orthographicSize = kBoardViewSize;
    cam->targetTexture = texture;

    eng::Node* fore = level_.ccScene() ? level_.ccScene()->GetRootByLayerName(LayerName::FORE) : nullptr;
    eng::Node* grapher = eng::Node::Create("GrapherRawImage", fore);
    grapher_ = grapher->handle();
    grapher->SetSiblingIndex(0);  // under the link's score tip, which must stay readable
    grapher->SetLayer("Default");
    auto* raw = grapher->AddComponent<eng::RawImage>();
    raw->renderTexture = texture;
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
    line->useWorldSpace = true;
    line->sortingLayerID = sortingLayer;
    return line;
}

}  // namespace

void LinkGesture::InitLineHandler() {
    lineHandler_.mat = LoadMaterial();
    eng::Camera* cam = CreateLineCamera();
    lineHandler_.renderCamera = eng::Handle<eng::Camera>(cam, cam->handle().life());
    eng::LineRenderer* line = MakeLineNode(level_.node()->layer());
    lineHandler_.line = eng::Handle<eng::LineRenderer>(line, line->handle().life());
}

void LinkGesture::DrawLine(float width, eng::Color color, const BallList& balls) {
    if (!lineHandler_.renderCamera) {
        eng::Camera* cam = CreateLineCamera();
        lineHandler_.renderCamera = eng::Handle<eng::Camera>(cam, cam->handle().life());
    }
    if (!lineHandler_.mat) lineHandler_.mat = CreateMaterial();
    if (!lineHandler_.line) {
        eng::LineRenderer* made = MakeLineNode(level_.node()->layer());
        lineHandler_.line = eng::Handle<eng::LineRenderer>(made, made->handle().life());
    }
    eng::LineRenderer* line = lineHandler_.line.get();
    line->numCornerVertices = 5;
    line->numCapVertices = 5;
    line->startColor = line->endColor = color;
    line->startWidth = line->endWidth = width;

    const int n = static_cast<int>(balls.size());
    if (n == 0) {
        line->SetPositionCount(0);
        return;
    }
    // Each segment is cut into five equal pieces: 5n - 4 points.
    std::vector<eng::Vec3> points(static_cast<size_t>(5 * n - 4));
    for (int i = 0; i < n; ++i) {
        eng::Node* a = balls[static_cast<size_t>(i)] ? balls[static_cast<size_t>(i)]->GetNode() : nullptr;
        const eng::Vec3 pa = a ? a->position() : eng::Vec3{};
        points[static_cast<size_t>(5 * i)] = pa;
        if (i + 1 >= n) break;
        eng::Node* b =
            balls[static_cast<size_t>(i + 1)] ? balls[static_cast<size_t>(i + 1)]->GetNode() : nullptr;
        const eng::Vec3 d = ((b ? b->position() : pa) - pa) / 5.0f;
        for (int k = 1; k <= 4; ++k) points[static_cast<size_t>(5 * i + k)] = pa + d * static_cast<float>(k);
    }
    line->SetPositions(points);
}

void LinkGesture::ClearLine() {
    if (eng::LineRenderer* line = lineHandler_.line.get()) line->SetPositionCount(0);
}
