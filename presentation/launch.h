#pragma once
// Start-up components.
//
// CCLauncher sits in the scene "Main". The first one keeps itself across scene loads, sets the
// frame rate to 60, calls CCGame::Init (which starts the asset preload) and shows the launch
// screen; the preload then launches the game by itself. Every later "Main" finds the game running
// and only calls CCGame::Begin, which reopens the main menu.
//
//   { "type": "CCLauncher", "loadScreenRes": "Prefab/LaunchScreen", "launchDelayTime": 1.2 }
//
// CCLaunchScreen shows the preload's progress on its bar and goes away (destroying its node) in
// the first frame where every start-up asset is in and it has shown for at least delayTime.
//
//   { "type": "CCLaunchScreen", "progressBar": "ProgressBar", "progressStyle": "PERCENT", "delayTime": 0 }
//
// CCProgressBar shows a CCProgress: the node `bar` scaled horizontally by the fraction, the text
// `label` showing it in the bar's style ("45%"). Both are child paths of the bar's node.
//
//   { "type": "CCProgressBar", "bar": "Fill", "label": "Label", "progressStyle": "PERCENT" }
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "framework/cc_progress.h"

namespace eng {
class Node;
class Text;
}  // namespace eng

class CCProgressBar : public eng::Component {
  public:
    CCProgress ccProgress{0, 1, ProgressStyle::PERCENT};
    std::string barPath;    ///< child path of the scaled node (empty: none)
    std::string labelPath;  ///< child path of the text (empty: none)

    /// ccProgress = (style, min of max), then progress = 1 when max is 0, else min / max.
    void Init(float min, float max, ProgressStyle progressStyle);
    /// cur = max x v (v < 1) or max; the bar's x scale becomes min(v, 1); the label shows the text.
    void SetProgress(float v);
    /// ccProgress.GetPercent().
    float progress() const { return ccProgress.GetPercent(); }

    eng::Node* bar();
    eng::Text* label();
    void SetBar(eng::Node* node);
    void SetLabel(eng::Text* text);

    void Load(const eng::Json& p) override;
    void Save(eng::Json& p) const override;

  private:
    eng::Handle<eng::Node> bar_;
    eng::Handle<eng::Component> label_;
};

class CCLaunchScreen : public eng::Component {
  public:
    std::string progressBarPath;  ///< child path of the CCProgressBar ("" = this node)
    ProgressStyle progressStyle = ProgressStyle::PERCENT;
    float delayTime = 0;  ///< seconds the screen stays at least

    CCProgressBar* ccProgressBar();
    void SetProgressBar(CCProgressBar* bar);
    bool completed() const { return completed_; }

    void Start() override;
    void Update() override;
    /// After the frame's updates: complete, or show AssetLib's percent.
    void LateUpdate() override;
    void Load(const eng::Json& p) override;
    void Save(eng::Json& p) const override;

  private:
    eng::Handle<eng::Component> bar_;
    bool completed_ = false;
    bool warned_ = false;
};

class CCLauncher : public eng::Component {
  public:
    /// Template path of the launch screen (empty: none is shown).
    std::string loadScreenRes;
    /// Copied into the launch screen's delayTime.
    float launchDelayTime = 0;

    /// The launcher of the first run (null before it).
    static CCLauncher* GetInstance();
    /// Target frame rate 60.
    static void InitDefaulSet();
    /// The launch screen made by this launcher (null when none, or once it is gone).
    CCLaunchScreen* loadScreen() const;

    void Awake() override;
    void OnDestroy() override;
    void Load(const eng::Json& p) override;
    void Save(eng::Json& p) const override;

  private:
    eng::Handle<eng::Component> loadScreen_;
};
