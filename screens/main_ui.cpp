/*
 * Starts the menu's music and logo animation and connects its buttons to other screens, sharing
 * and the store page. First use does all the setup and binds the clicks, reuse only sees to the
 * music, and a data update replays the logo and tells the platform that the menu is ready. Missing
 * nodes are skipped, so the rest of the menu still works.
 */
#include "screens/main_ui.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/time.h"
#include "engine/platform/lifecycle.h"
#include "framework/cc_log.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"
#include "screens/menu_support.h"
#include "sdk/sdk_bridger.h"

void MainUI::OnFirstUse() {
    PlayMusic();
    PlayEnterAnim();
    InitButtonEvents();
}

void MainUI::OnReuse() {
    PlayMusic();
}

void MainUI::UpdateData(const Args& /*args*/) {
    PlayEnterAnim();
    eng::platform::SayReady();  // the menu takes input: a host page may show the game
}

void MainUI::PlayMusic() {
    // Shown again while the menu music still plays: let it play on rather than restart it.
    eng::AudioSource* back = AudioSystem::GetAudioSource("BACK");
    // All the conditions are needed: "BACK" may hold another clip, such as a level's music, or
    // hold "main" but be stopped, and in both cases the menu music has to be started.
    if (back && back->clip && back->clip->name == "main" && back->isPlaying()) return;
    AudioSystem::Play("BACK", "main", true, 1.0f);
}

void MainUI::PlayEnterAnim() {
    eng::Node* logo = node()->Find("TopLayer/Logo");
    auto* anim = logo ? logo->GetComponent<eng::SkeletonAnimation>() : nullptr;
    if (!anim) {
        CCLog::E("MainUI: the logo has no animation");
        return;
    }
    // Both calls use track 0, so "idle" follows the entrance there instead of playing over it.
    // Only "idle" loops.
    anim->SetAnimation(0, "animation", false);
    anim->AddAnimation(0, "idle", true, 2.0f);
}

void MainUI::InitButtonEvents() {
    struct Opener {
        const char* path;
        const char* screen;
    };
    // The screen name travels as the click's bound argument, so one handler serves all three
    // buttons; a new opener needs only another row here.
    for (const Opener& o :
         {Opener{"BottomLayer/Buttons/Start", "ChapterUI"}, Opener{"BottomLayer/SignIn", "SignInUI"},
          Opener{"BottomLayer/Buttons/Shop", "ShopUI"}}) {
        if (eng::Node* button = node()->Find(o.path))
            AddClickEvent(button, Callback::Of<&MainUI::OpenSelectUI>(this), true, {std::string(o.screen)});
        else
            CCLog::E(std::string("MainUI: no button ") + o.path);
    }
    if (eng::Node* share = node()->Find("BottomLayer/Buttons/Share"))
        AddClickEvent(share, Callback::Of<&MainUI::Share>(this));
    if (eng::Node* rate = node()->Find("BottomLayer/Buttons/Rate"))
        AddClickEvent(rate, Callback::Of<&MainUI::Rate>(this));
}

void MainUI::OpenSelectUI(const Args& args) {
    std::string name = ArgString(args, 0);
    AudioSystem::Play("GUI", "click", false, 1.0f);
    // An empty name still clicks but opens nothing.
    if (!name.empty()) GuiSystem::Add(name);
}

void MainUI::Share(const Args& /*args*/) {
    if (SdkBridger* bridge = menu::Bridge()) bridge->Share(ShareTitle, ShareText);
}

void MainUI::Rate(const Args& /*args*/) {
    eng::Application::OpenURL(FIZZ_STORE_URL);
}
