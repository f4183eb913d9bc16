#pragma once
// LinkGesture: the link in the player's hand, one helper of the level controller. A press on a ball
// starts a link, a drag onto a touching ball of the same number adds it (back onto the one
// before steps back), and the release hands the link to the result. It owns the link, the line
// through it (with its camera and picture), the trigger previews of long links, the score tip
// that follows the link's end, and the link's feel: a note for each ball, and a refused ball's
// wobble and "no".
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "framework/callback.h"
#include "level/level_helper.h"
#include "level/line_handler.h"

namespace eng {
class Camera;
class Component;
class Node;
}  // namespace eng
class Ball;

class LinkGesture : public LevelHelper {
  public:
    explicit LinkGesture(LevelManager& level) : LevelHelper(level) {}

    /// The link, in the order joined.
    const BallList& selectBalls() const { return selectBalls_; }
    /// The note the link played last (1 ... 8, up a scale; 0 before any).
    int linkNote() const { return linkNote_; }
    /// Balls the link refused, each try counted once.
    int refusals() const { return refusals_; }
    const LineHandler& lineHandler() const { return lineHandler_; }
    eng::Node* scorePanel() const { return scorePanel_.get(); }
    eng::Node* scoreText() const { return scoreText_.get(); }
    /// The line camera's picture in the FORE layer.
    eng::Node* grapher() const { return grapher_.get(); }

    /// Finds the score tip under the controller's node.
    void FindScoreTip(eng::Node* levelNode);
    /// The line's material, camera and renderer.
    void InitLineHandler();

    /// A press (the dispatcher's CC_TOUCH_START): starts a link, answers the bomb, or refuses.
    void Press(const Args& args);
    /// A drag (CC_TOUCH_MOVE): the link grows, steps back, or refuses a ball.
    void Move(const Args& args);
    /// A cancelled drag: the link is dropped and input opens.
    void Cancel();

    /// The ball under a screen point (ray through the root camera, then down into "Ball").
    BallPtr FindBallAtScreen(eng::Vec3 screenPos) const;
    /// The ball under a point of the board (world units).
    BallPtr FindBallAt(eng::Vec2 boardPos) const;

    /// The link's last ball leaves it (the survivor of a merge).
    void PopLast();
    /// The link is emptied.
    void Clear();
    /// `ball` leaves the link, if it is in it (it left the board).
    void Forget(const BallPtr& ball);

    /// Places a line trigger on `ball` turned by `rotate` degrees; a disabled one only previews.
    void TriggerStart(const BallPtr& ball, float rotate, bool enabled);
    /// Fades the trigger previews' beams (their nodes stay until the next drag move).
    void FadePreviewBeams();
    /// Shows the link's score (hidden for an empty link).
    void UpDateScoreText();
    /// The score tip's place around the link (`snap`: at once, else it glides there).
    void FollowLinkWithScore(bool snap);
    /// The score tip glides after its place; each frame.
    void GlideScoreTip(float dt);
    /// The line through the link and on to the finger; each frame of the drag.
    void DrawLinkLine();
    void DrawLine(float width, eng::Color color, const BallList& balls);
    void ClearLine();

    /// Plays the note of the link's length (and a vibration where allowed, when it grew).
    void SingLink(bool grew);
    /// A ball the link cannot take: it wobbles and a soft "no" plays (once while the finger stays).
    void RefuseBall(const BallPtr& ball);
    /// True while a refused ball wobbles.
    bool Wobbling(const BallPtr& ball) const;
    /// The refused balls' wobbles; each frame.
    void UpdateWobbles();

  private:
    void TrackPointer(eng::Vec2 boardPos);
    void ShowMergePreview(int number);
    eng::Camera* CreateLineCamera();
    std::shared_ptr<LineMaterial> LoadMaterial();
    std::shared_ptr<LineMaterial> CreateMaterial();

    BallList selectBalls_;
    LineHandler lineHandler_;
    eng::Handle<eng::Node> scorePanel_, scoreText_;  // the link score preview
    eng::Handle<eng::Node> grapher_;
    eng::Vec3 scorePanelTarget_{};  // where the link's score preview is heading
    int tipSpot_ = -1;              // which spot around the link the score tip takes
    eng::Vec3 pointer_{};           // the finger on the board (world), while a link is dragged
    bool pointerSeen_ = false;
    int linkNote_ = 0;
    int refusals_ = 0;
    struct Wobble {
        eng::Handle<eng::Node> copy;        // the wobbling picture
        eng::Handle<eng::Component> image;  // the ball's own picture, hidden meanwhile
        eng::Handle<eng::Node> ball;
        float time;
    };
    std::vector<Wobble> wobbles_;
    std::weak_ptr<Ball> refusedBall_;  // the ball the finger tried last, refused
};
