#include "screens/chapter_ui.h"

#include <algorithm>
#include <string>

#include "data/data_system.h"
#include "engine/core/node.h"
#include "engine/core/prefs.h"
#include "engine/core/resources.h"
#include "engine/core/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/msg_system.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"
#include "screens/menu_support.h"

namespace {
constexpr const char* kChapterItem = "Prefab/ChapterItem";
constexpr const char* kArrow = "Prefab/levelSelect";
constexpr const char* kStarOn = "Atlas/ui/game/star_on";
constexpr const char* kStarOff = "Atlas/ui/game/star_off";
// The highest level the player has seen open on this list (a setting of the device, not of the
// player's record: it only decides whether a lock is shown springing open).
constexpr const char* kSeenOpenPref = "levelListSeenOpen";

// A template clone under `parent`, or null (the loader has logged why).
eng::Node* CloneTemplate(const char* path, eng::Node* parent) {
    eng::TemplatePtr tpl = eng::Resources::LoadTemplate(path);
    return tpl ? eng::Instantiate(tpl, parent) : nullptr;
}
}  // namespace

void ChapterUI::OnFirstUse() {
    menu::ReportGui(CCConfig::EventName::OPEN_GUI, "ChapterUI");
    user_ = &DataSystem::GetUser();
    FindNodes();
    // The chapter model lives in the content, so that every chapter the pool makes is a child of
    // the content; the arrow's model waits, hidden, under the screen until it is placed.
    if (eng::Node* content = content_.get())
        if (eng::Node* model = CloneTemplate(kChapterItem, content))
            pool_ = std::make_unique<CCNodePool>(model, 1);
    if (eng::Node* arrow = CloneTemplate(kArrow, node())) arrowPool_ = std::make_unique<CCNodePool>(arrow, 1);
    if (eng::Node* back = backBtn_.get()) AddClickEvent(back, Callback::Of<&ChapterUI::CloseByBack>(this));
    Listen(true);
}

void ChapterUI::OnReuse() {
    user_ = &DataSystem::GetUser();
    Listen(true);
}

void ChapterUI::FindNodes() {
    auto find = [this](const char* path) {
        eng::Node* n = node()->Find(path);
        if (!n) CCLog::E(std::string("ChapterUI: no node ") + path);
        return n ? n->handle() : eng::Handle<eng::Node>();
    };
    backBtn_ = find("CloseButton");
    scrollNode_ = find("ScrollView");
    content_ = find("ScrollView/Viewport/Content");
    coinLabel_ = find("CoinInfo/Label");
    goldLabel_ = find("GoldInfo/Label");
}

void ChapterUI::Listen(bool on) {
    if (on == listening_) return;
    listening_ = on;
    auto cb = Callback::Of<&ChapterUI::UpdateCoinGold>(this);
    if (on)
        MsgSystem::Add(CCConfig::MsgKey::UPDATE_COIN, cb);
    else
        MsgSystem::Remove(CCConfig::MsgKey::UPDATE_COIN, cb);
}

void ChapterUI::UpdateData(const Args& args) {
    UpdateCoinGold(args);
    PopulateList();
    if (scrollRoutine_) StopRoutine(scrollRoutine_);
    scrollRoutine_ = StartRoutine(UpdateScrollView());
}

void ChapterUI::UpdateCoinGold(const Args& /*args*/) {
    if (!user_) return;
    menu::SetText(coinLabel_.get(), std::to_string(user_->GetInfo("coin")));
    menu::SetText(goldLabel_.get(), std::to_string(user_->GetInfo("gold")));
}

void ChapterUI::PopulateList() {
    eng::Node* content = content_.get();
    if (!user_ || !pool_ || !content) return;
    const int played = user_->GetInfo("hasPlayedLevel");
    // Levels open since the list was last shown spring their locks open, once. A device that has
    // never shown the list has nothing to catch up on.
    const int open = std::min(played + 1, CCConfig::MaxLevel);
    const bool known = eng::Prefs::HasKey(kSeenOpenPref);
    const int seenOpen = known ? eng::Prefs::GetInt(kSeenOpenPref) : open;
    if (!known || seenOpen != open) {
        eng::Prefs::SetInt(kSeenOpenPref, open);
        eng::Prefs::Save();
    }
    unlocking_.clear();
    pool_->Clear();
    const int chapters = CCConfig::MaxLevel / LevelsPerChapter;
    for (int c = 0; c < chapters; ++c) {
        eng::Node* chapter = pool_->Add(PoolScaleType::SCALEUP, {0, 0});
        if (!chapter) break;
        chapter->SetParent(content);
        // Content child c is chapter c whatever order the pool hands the nodes out in.
        chapter->SetAsLastSibling();
        // Bottom-up: chapter 0 rests on the bottom edge of the content.
        chapter->SetAnchors({0.5f, 0}, {0.5f, 0});
        chapter->SetAnchoredPosition({0, (c + 0.5f) * ChapterHeight});
        chapter->SetLocalPosition({chapter->localPosition().x, chapter->localPosition().y, 0});
        if (eng::Node* title = chapter->Find("Title"))
            menu::SetText(title, "CHAPTER " + std::to_string(c + 1));
        for (int i = 1; i <= LevelsPerChapter; ++i) {
            const int level = c * LevelsPerChapter + i;
            eng::Node* item = chapter->Find("Item" + std::to_string(i));
            if (!item) {
                CCLog::E("ChapterUI: a chapter has no Item" + std::to_string(i));
                continue;
            }
            menu::SetText(item->Find("Text"), std::to_string(level));
            if (eng::Image* image = menu::ImageOf(item)) image->SetSprite(played < level ? Back2 : Back1);
            ShowStars(item, played < level ? -1 : menu::EarnedStars(*user_, level));
            const bool opening = level > seenOpen && level <= open;
            eng::Node* lock = item->Find("Lock");
            ResetUnlock(item, lock);
            menu::SetActive(lock, played < level - 1 || opening);
            if (opening) unlocking_.push_back(item->handle());
            AddClickEvent(item, Callback::Of<&ChapterUI::SelectLevel>(this), true, {level});
        }
    }
    eng::Vec2 size = content->rectSize();
    content->SetSize({size.x, chapters * ChapterHeight});
}

float ChapterUI::ScrollTarget(int played, int chapterCount) {
    int page = played / LevelsPerChapter;
    int count = played % LevelsPerChapter;
    if (page >= CCConfig::LimitLevel / LevelsPerChapter) {
        page = 19;
        count = 9;
    }
    if (played <= 5 || chapterCount < 2) return -1;
    const float n1 = static_cast<float>(chapterCount - 1);
    return page / n1 + (count / 10.0f - 0.5f) / n1;
}

eng::Routine ChapterUI::UpdateScrollView() {
    if (!user_) co_return;
    const int played = user_->GetInfo("hasPlayedLevel");
    int page = played / LevelsPerChapter;
    int count = played % LevelsPerChapter;
    if (page >= CCConfig::LimitLevel / LevelsPerChapter) {
        page = 19;
        count = 9;
    }
    // The arrow from an earlier visit goes back first, so a player who has won every level sees
    // none.
    if (arrowPool_) arrowPool_->Clear();
    eng::Node* content = content_.get();
    if (played < CCConfig::MaxLevel && arrowPool_ && content) {
        eng::Node* chapter = content->GetChild(static_cast<size_t>(page));
        eng::Node* button = chapter ? chapter->Find("Item" + std::to_string(count + 1)) : nullptr;
        if (button) {
            eng::Node* arrow = arrowPool_->Add(PoolScaleType::RECYCLE);
            arrow->SetParent(button);
            arrow->SetLocalPosition({0, ArrowHeight, 0});
        }
    }
    if (!unlocking_.empty()) StartRoutine(PlayUnlocks());
    if (played <= 5) co_return;
    co_await eng::WaitForEndOfFrame();
    content = content_.get();
    eng::Node* scrollNode = scrollNode_.get();
    auto* scroll = scrollNode ? scrollNode->GetComponent<eng::ScrollView>() : nullptr;
    if (!content || !scroll) co_return;
    float target = ScrollTarget(played, static_cast<int>(content->childCount()));
    if (target < 0) co_return;
    scroll->movementType = eng::ScrollMovement::Unrestricted;
    scroll->StopMovement();
    scroll->SetVerticalNormalizedPosition(target);
    scroll->movementType = eng::ScrollMovement::Elastic;
}

// The earned stars under a won level's number (star_on for each, star_off for the rest); none
// for a level not won (stars < 0).
void ChapterUI::ShowStars(eng::Node* item, int stars) {
    eng::Node* row = item->Find("Stars");
    menu::SetActive(row, stars >= 0);
    if (!row || stars < 0) return;
    for (size_t i = 0; i < row->childCount(); ++i)
        if (eng::Image* image = menu::ImageOf(row->GetChild(i)))
            image->SetSprite(static_cast<int>(i) < stars ? kStarOn : kStarOff);
}

// A pooled chapter may come back in the middle of an unlock: the button and its lock as drawn.
void ChapterUI::ResetUnlock(eng::Node* item, eng::Node* lock) {
    eng::Tween::KillAll(item);
    item->SetLocalScale({1, 1, 1});
    if (!lock) return;
    eng::Tween::KillAll(lock);
    lock->SetLocalScale({1, 1, 1});
    lock->SetLocalRotation(0);
    if (eng::Image* image = menu::ImageOf(lock)) image->color.a = 1;
}

// Once the list has slid in: each newly open level's lock swells, tips over and fades, and the
// button bounces inside a swelling ring of light.
eng::Routine ChapterUI::PlayUnlocks() {
    co_await eng::WaitForSeconds(UnlockDelay);
    const std::vector<eng::Handle<eng::Node>> items = std::move(unlocking_);
    unlocking_.clear();
    for (const auto& handle : items) {
        eng::Node* item = handle.get();
        if (!item || !item->activeInHierarchy()) continue;
        AudioSystem::Play("GUI", "gradeUp", false, 1.0f);
        if (eng::Node* lock = item->Find("Lock")) {
            eng::Tween::ScaleTo(lock, 1.6f, 0.4f).SetEase(eng::Ease::OutQuad);
            eng::Tween::LocalRotateTo(lock, -35, 0.4f);
            const eng::Handle<eng::Node> lockHandle = lock->handle();
            eng::Tween::Value(
                1, 0, 0.4f,
                [lockHandle](float a) {
                    if (eng::Image* image = menu::ImageOf(lockHandle.get())) image->color.a = a;
                },
                lock)
                .OnComplete([lockHandle] { menu::SetActive(lockHandle.get(), false); });
        }
        eng::Tween::ScaleTo(item, 1.22f, 0.16f).SetEase(eng::Ease::OutQuad).OnComplete([handle] {
            if (eng::Node* n = handle.get()) eng::Tween::ScaleTo(n, 1.0f, 0.34f).SetEase(eng::Ease::OutBack);
        });
        Burst(item);
        co_await eng::WaitForSeconds(0.15f);
    }
}

// A ring of light that swells out of the button and fades (made here, gone after 0.6 s). It is
// the button's own child, so the chapter keeps its children where the list expects them.
void ChapterUI::Burst(eng::Node* item) {
    eng::Node* ring = eng::Node::Create("UnlockRing", item);
    ring->SetLayer("UI");
    ring->rect();
    ring->SetSize({150, 150});
    ring->SetAnchoredPosition({0, 4});
    auto* image = ring->AddComponent<eng::Image>();
    image->SetSprite("Atlas/fx/ring");
    image->raycastTarget = false;
    image->color = {1, 0.9f, 0.55f, 1};
    const eng::Handle<eng::Node> handle = ring->handle();
    eng::Tween::ScaleTo(ring, 1.9f, 0.6f).SetEase(eng::Ease::OutQuad);
    eng::Tween::Value(
        1, 0, 0.6f,
        [handle](float a) {
            if (eng::Image* im = menu::ImageOf(handle.get())) im->color.a = a;
        },
        ring)
        .OnComplete([handle] {
            if (eng::Node* n = handle.get()) eng::Node::Destroy(n);
        });
}

void ChapterUI::SelectLevel(const Args& args) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    int level = std::min(ArgInt(args, 0), CCConfig::LimitLevel);
    if (!user_ || user_->GetInfo("hasPlayedLevel") < level - 1) {
        GuiSystem::AddTips("Locked!");
        return;
    }
    DataSystem::SetRuntimeData("selectLevel", level);
    GuiSystem::Add("LevelUI");
}

void ChapterUI::CloseByBack(const Args& args) {
    // Closed at once, without the exit motion; it must not linger in the list of open screens,
    // or the back action and the screens opened later would still count it as on display.
    GuiSystem::RemoveActiveUI(node()->name());
    OnClose(args);
}

void ChapterUI::OnClose(const Args& args) {
    if (user_) menu::ShowPacedInter(*user_);
    Listen(false);
    if (scrollRoutine_) StopRoutine(scrollRoutine_);
    scrollRoutine_ = 0;
    menu::ReportGui(CCConfig::EventName::CLOSE_GUI, "ChapterUI");
    CCGui::OnClose(args);
}
