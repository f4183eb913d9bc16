// LevelManager: instance, set-up, spawning and the input gate.
#include "level/level_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "data/cc_user.h"
#include "data/data_system.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/cc_log.h"
#include "framework/cc_map.h"
#include "framework/cc_scene.h"
#include "framework/msg_system.h"
#include "framework/touch_dispather.h"
#include "level/level_record.h"
#include "presentation/asset_lib.h"
#include "presentation/audio_system.h"
#include "presentation/cc_gui.h"
#include "presentation/gui_system.h"

// What the level keeps beyond one controller, for one run of the engine: the next run starts as
// the first did.
struct LevelManager::RunShared {
    eng::Handle<eng::Component> instance;     // the active controller
    std::unique_ptr<CCNodePool> scoreUpPool;  // on the tip layer, which outlives the scene
    bool continueOffered = true;
};

LevelManager::RunShared& LevelManager::Shared() {
    return eng::RunState<RunShared>();
}

LevelManager::LevelManager() = default;
LevelManager::~LevelManager() = default;

LevelManager* LevelManager::GetInstance() {
    return static_cast<LevelManager*>(Shared().instance.get());
}

int LevelManager::GetCurLevel() {
    return std::min(DataSystem::GetRuntimeData<int>("selectLevel"), CCConfig::LimitLevel);
}

CCNodePool* LevelManager::scoreUpPool() {
    return Shared().scoreUpPool.get();
}

std::unique_ptr<CCNodePool>& LevelManager::ScoreUpPoolSlot() {
    return Shared().scoreUpPool;
}

bool LevelManager::ContinueOffered() {
    return Shared().continueOffered;
}

void LevelManager::SetContinueOffered(bool offered) {
    Shared().continueOffered = offered;
}

// --- component ------------------------------------------------------------------------------------

void LevelManager::Load(const eng::Json& props) {
    if (auto it = props.find("sceneCamera"); it != props.end() && it->is_string()) sceneCameraPath_ = *it;
    if (auto it = props.find("effectCamera"); it != props.end() && it->is_string()) effectCameraPath_ = *it;
}

void LevelManager::Save(eng::Json& props) const {
    if (!sceneCameraPath_.empty()) props["sceneCamera"] = sceneCameraPath_;
    if (!effectCameraPath_.empty()) props["effectCamera"] = effectCameraPath_;
}

void LevelManager::Awake() {
    Shared().instance = handle();
}

// The set-up runs at Start, once the whole scene has been built (the camera, the dispatcher and
// the jar are roots of their own and may come after this node).
void LevelManager::Start() {
    Shared().instance = handle();
    curLevel_ = GetCurLevel();
    user_ = &DataSystem::GetUser();
    gesture_.FindScoreTip(node());
    auto findCamera = [this](eng::Handle<eng::Camera>& camera, const std::string& path) {
        if (camera || path.empty()) return;
        eng::Node* camNode = node()->Find(path);
        if (!camNode) camNode = eng::SceneManager::FindNode(path);
        if (auto* cam = camNode ? camNode->GetComponent<eng::Camera>() : nullptr)
            camera = eng::Handle<eng::Camera>(cam, cam->handle().life());
    };
    findCamera(sceneCamera_, sceneCameraPath_);
    findCamera(effectCamera_, effectCameraPath_);

    ConfigureBoardPhysics();
    RegisterTouchEvents();
    effects_.MakePools();
    const bool playable = InitScene();
    if (!playable) {
        OnLevelMissing();
        setUpDone_ = true;
        return;
    }
    InitCombineManager();
    gesture_.InitLineHandler();
    FitBoardView();
    InitSceneUI();
    setUpDone_ = true;
}

void LevelManager::LateUpdate() {
    if (!setUpDone_) return;
    if (fittedScreen_.x != static_cast<float>(eng::Screen::width()) ||
        fittedScreen_.y != static_cast<float>(eng::Screen::height()))
        FitBoardView();
    // The HUD lays itself out in its own late update; read its points once it has.
    if (hudReads_ > 0) {
        --hudReads_;
        ReadHudPositions();
    }
    ShowEffectCamera();
    gesture_.GlideScoreTip(eng::Time::deltaTime());
    WatchBoard();
}

// What flies over the HUD must not fly over a screen that covers the board (the guide, the pause
// screen, a shop, the end screens): the effect camera draws only while the screens of play alone
// are open.
void LevelManager::ShowEffectCamera() {
    eng::Camera* cam = effectCamera_.get();
    if (!cam) return;
    const bool covered = BoardCovered();
    if (cam->enabled() == covered) cam->SetEnabled(!covered);
}

void LevelManager::OnEnable() {
    if (setUpDone_) RegisterTouchEvents();  // back after a deactivation
}

void LevelManager::OnDisable() {
    UnregisterTouchEvents();
    if (ccScene_) ccScene_->OnRelease();
}

void LevelManager::OnDestroy() {
    UnregisterTouchEvents();
    eng::render::SetBackdrop(eng::Engine::options().backdrop);  // the board's sky goes with it
    // The pools that live on the GUI's tip layer outlast the scene; take their nodes with us.
    effects_.ReleaseTipPools();
    if (Shared().instance.get() == this) {
        if (auto& pool = Shared().scoreUpPool) pool->Release();
        Shared().scoreUpPool.reset();
        Shared().instance = {};
    }
}

// The board's physics: a brisk gravity for pieces about 1.15 m across, and the layer matrix.
// Pieces ("Ball") hit each other and the jar ("Wall"); the sensors ("Trigger") overlap pieces only;
// the wind's balls ("Wind") rise through the jar's floor and push the pieces. No time-of-impact
// pass: the fastest piece (about 16 m/s, falling the jar's height) moves a third of its radius in
// a step, so none can pass a wall, and the pass would cost a tenth of every step.
void LevelManager::ConfigureBoardPhysics() {
    eng::Physics2D::SetGravity({0, -15});
    eng::Physics2D::SetContinuous(false);
    const char* others[] = {"Ball", "Wall", "Trigger", "Wind", "Line", "Default"};
    auto only = [&](const char* layer, std::initializer_list<const char*> with) {
        for (const char* other : others) {
            bool collide = false;
            for (const char* w : with) collide = collide || std::string_view(w) == other;
            eng::Physics2D::SetLayerCollision(layer, other, collide);
        }
    };
    only("Ball", {"Ball", "Wall", "Trigger", "Wind", "Default"});
    only("Trigger", {"Ball"});
    only("Wind", {"Ball"});
    only("Line", {});
}

// --- listeners ------------------------------------------------------------------------------------

void LevelManager::RegisterTouchEvents() {
    if (listening_) return;
    listening_ = true;
    MsgSystem::Add(GameState::START, Callback::Of<&LevelManager::OnGameStart>(this));
    MsgSystem::Add(GameState::PAUSE, Callback::Of<&LevelManager::OnGamePause>(this));
    MsgSystem::Add(GameState::RESUME, Callback::Of<&LevelManager::OnGameResume>(this));
    MsgSystem::Add(GameState::STOP, Callback::Of<&LevelManager::OnGameStop>(this));
    MsgSystem::Add(GameState::RESTART, Callback::Of<&LevelManager::OnGameRestart>(this));
    MsgSystem::Add(TouchDispathEvent::CC_TOUCH_START, Callback::Of<&LevelManager::OnTouchStart>(this));
    MsgSystem::Add(TouchDispathEvent::CC_TOUCH_MOVE, Callback::Of<&LevelManager::OnTouchMove>(this));
    MsgSystem::Add(TouchDispathEvent::CC_TOUCH_CANCEL, Callback::Of<&LevelManager::OnTouchCancel>(this));
    MsgSystem::Add(TouchDispathEvent::CC_TOUCH_END, Callback::Of<&LevelManager::OnTouchEnd>(this));
}

void LevelManager::UnregisterTouchEvents() {
    if (!listening_) return;
    listening_ = false;
    MsgSystem::Remove(GameState::START, Callback::Of<&LevelManager::OnGameStart>(this));
    MsgSystem::Remove(GameState::PAUSE, Callback::Of<&LevelManager::OnGamePause>(this));
    MsgSystem::Remove(GameState::RESUME, Callback::Of<&LevelManager::OnGameResume>(this));
    MsgSystem::Remove(GameState::STOP, Callback::Of<&LevelManager::OnGameStop>(this));
    MsgSystem::Remove(GameState::RESTART, Callback::Of<&LevelManager::OnGameRestart>(this));
    MsgSystem::Remove(TouchDispathEvent::CC_TOUCH_START, Callback::Of<&LevelManager::OnTouchStart>(this));
    MsgSystem::Remove(TouchDispathEvent::CC_TOUCH_MOVE, Callback::Of<&LevelManager::OnTouchMove>(this));
    MsgSystem::Remove(TouchDispathEvent::CC_TOUCH_CANCEL, Callback::Of<&LevelManager::OnTouchCancel>(this));
    MsgSystem::Remove(TouchDispathEvent::CC_TOUCH_END, Callback::Of<&LevelManager::OnTouchEnd>(this));
}

// The state machine announces state names ("LevelPause"), not these keys, so these never run;
// they stay registered for a sender that uses the keys.
void LevelManager::OnGameStart(const Args&) {}
void LevelManager::OnGamePause(const Args&) {
    DisableInput();
}
void LevelManager::OnGameResume(const Args&) {
    inputState_ = LevelInputState::START;
}
void LevelManager::OnGameStop(const Args&) {
    DisableInput();
}
void LevelManager::OnGameRestart(const Args&) {
    inputState_ = LevelInputState::START;
}

// --- set-up ---------------------------------------------------------------------------------------

bool LevelManager::InitScene() {
    const std::string key = "level" + std::to_string(curLevel_);
    const CCMap* sceneInfo = AssetLib::FindData("sceneInfo");
    if (!sceneInfo || !sceneInfo->Has(key)) {
        CCLog::E("缺少关卡配置信息:" + key);
        return false;
    }
    try {
        auto data = std::make_shared<CCMap>(ReadLevelRecord(sceneInfo->QueryMap(key)));
        ccScene_ = std::make_shared<CCScene>(data, node());
        ccScene_->Init();
        ccScene_->SetTemp("fruitInGame", 0);
    } catch (const std::exception& e) {
        CCLog::E("配置信息解析错误:" + key + "错误码:" + e.what());
        ccScene_.reset();
        return false;
    }
    return true;
}

// Without a level record the board cannot be played. Rather than leave the player in front of
// an empty jar, say so and go back to the main menu.
void LevelManager::OnLevelMissing() {
    inputState_ = LevelInputState::DISABLE;
    GuiSystem::AddTips("Level not found");
    CCGame::Exit();
}

void LevelManager::InitCombineManager() {
    combineManager_ = std::make_unique<CombineManager>(ccScene_.get());
    StartRoutine(AddBalls(CCConfig::MaxBallCount, true));
}

void LevelManager::InitSceneUI() {
    CCGui* ui = GuiSystem::Add("SceneUI");
    if (ui) sceneUI_ = ui->handle();
    ReadHudPositions();
    GuiSystem::Add("TaskUI");
}

// Where the effects fly from and to: the HUD's energy, step and score labels on the board.
void LevelManager::ReadHudPositions() {
    eng::Component* ui = sceneUI_.get();
    eng::Camera* cam = sceneCamera_.get();
    if (!ui || !ui->node() || !cam) return;
    struct Label {
        const char* path;
        eng::Vec3* target;
    };
    for (const Label& l :
         {Label{"TopLayer/EnergyProgressBar/Label", &energyPos_},
          Label{"TopLayer/RightBack/TargetStep", &stepPos_}, Label{"TopLayer/ScoreInfo/Score", &scorePos_}}) {
        if (eng::Node* element = ui->node()->Find(l.path))
            GuiSystem::GuiToWorldPosition(element, cam, *l.target);
    }
}

// --- spawning -------------------------------------------------------------------------------------

eng::Routine LevelManager::AddBalls(int count, bool openInput) {
    if (count <= 0 || !ccScene_ || !combineManager_) co_return;
    BusyToken busy(busy_);
    const std::vector<int> numbers = combineManager_->AddBalls(count, ccScene_->GetInfo("minBallPower"),
                                                               ccScene_->GetInfo("maxBallPower"));
    for (int i = 0; i < count; ++i) {
        AudioSystem::Play("FUSER", "ball", false, 1.0f);
        const eng::Vec3 spawn = ccScene_->ballOriginPoint();
        const float v = eng::Random::Value();
        bool placed = false;
        if (v > 0.7f && ccScene_->GetTemp("fruitInGame") < 10) {
            int kind = 0;
            if (ccScene_->GetTemp("task2") > 0 && v > 0.9f)
                kind = 2;
            else if (ccScene_->GetTemp("task3") > 0 && v > 0.8f)
                kind = 3;
            else if (ccScene_->GetTemp("task4") > 0)
                kind = 4;
            if (kind) {
                AddObj(SceneObjType::FRUIT, spawn, BallType::COMMON, kind);
                ccScene_->AddTemp("task" + std::to_string(kind), -1);
                ccScene_->AddTemp("fruitInGame", 1);
                placed = true;
            }
        }
        if (!placed) {
            const float w = eng::Random::Value();
            if (w < 0.2f && ccScene_->GetTemp("chocolate") <= 1) {
                AddObj(SceneObjType::CHOCOLATE, spawn, BallType::COMMON, 2);
                ccScene_->AddTemp("chocolate", 1);
            } else {
                AddObj(SceneObjType::BALL, spawn, BallType::COMMON, numbers[static_cast<size_t>(i)]);
            }
        }
        co_await eng::WaitForSeconds(CCConfig::AddBallDelayTime);
    }
    // A level paused during the pour (its button, the back key, the app going away) opens its
    // input once play goes on again.
    while (openInput && CCGame::gameState() == GameState::PAUSE) co_await eng::WaitForNextFrame();
    if (openInput && CCGame::IsPlaying()) inputState_ = LevelInputState::START;
}

void LevelManager::AfterPour(Callback then) {
    StartRoutine(WaitForPour(std::move(then)));
}

eng::Routine LevelManager::WaitForPour(Callback then) {
    // What waits for the pour (the guide card, the lesson) never opens over the pause screen: a
    // pause during the pour or the settling holds it until play goes on.
    for (;;) {
        while (inputState_ != LevelInputState::START && CCGame::IsPlaying()) co_await eng::WaitForNextFrame();
        if (CCGame::gameState() == GameState::PAUSE) {
            while (CCGame::gameState() == GameState::PAUSE) co_await eng::WaitForNextFrame();
            continue;
        }
        co_await eng::WaitForSeconds(PourSettleTime);
        if (CCGame::gameState() != GameState::PAUSE) break;
    }
    then({});
}

void LevelManager::AddObj(SceneObjType sceneObjType, eng::Vec3 pos, BallType ballType, int ballNumber) {
    if (sceneObjType != SceneObjType::FRUIT && sceneObjType != SceneObjType::CHOCOLATE &&
        sceneObjType != SceneObjType::BALL)
        return;
    if (!ccScene_) return;
    auto obj = ccScene_->AddObj(sceneObjType, pos, static_cast<int>(ballType), ballNumber);
    eng::Node* n = obj ? obj->GetNode() : nullptr;
    auto* body = n ? n->GetComponent<eng::Rigidbody2D>() : nullptr;
    if (!body) return;
    // A pooled piece keeps the motion it had when it was taken off the board; start it afresh.
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
    body->AddForce({-800, -300});
}

void LevelManager::Abandon() {
    StopAllRoutines();
    result_.Abandon();
}

void LevelManager::DisableInput() {
    gesture_.Clear();
    gesture_.ClearLine();
    inputState_ = LevelInputState::DISABLE;
}
