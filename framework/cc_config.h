#pragma once
// CCConfig: the game's fixed settings, the start-up asset lists and the enumerations whose value
// names are message keys and SDK tags. Everything here is compiled in and read-only, except
// productIds, which stays assignable.
#include <array>
#include <string>
#include <string_view>

#include "framework/enum_traits.h"

struct CCConfig {
    // --- constants ---
    static constexpr bool IS_OFFLINE = true;
    static constexpr int FPS = 60;                 ///< target frame rate
    static constexpr int SLEEP_DELAY_TIME = -1;    ///< screen sleep time-out; -1: never sleep
    static constexpr int MASK_LAYER_ORDER = 2000;  ///< sorting order of the scene mask
    static constexpr int TIP_LAYER_ORDER = 1000;   ///< sorting order of tip messages
    static constexpr int DESIGN_RESOLUTION_WIDTH = 1080;
    static constexpr int DESIGN_RESOLUTION_HEIGHT = 1920;
    static constexpr std::string_view USER_DATA = R"({"id":1,"name":"zephrin"})";   ///< a new player record
    static constexpr std::string_view SCENE_DATA = R"({"id":1,"name":"zephrin"})";  ///< a new scene record
    static constexpr std::string_view KEY_FOR_USER_PREF = "curUser";
    static constexpr std::string_view KEY_FOR_SCENE_PREF = "curScene";
    static constexpr std::string_view KEY_FOR_MUSIC = "music";
    static constexpr std::string_view KEY_FOR_SOUND = "sound";
    static constexpr std::string_view UI_CAMERA_NAME = "UICamera";

    // --- settings ---
    /// Audio players made at start, in this order; DefaultAudioTypes gives each one's AudioType
    /// (1 music, 0 sound) by position.
    static constexpr std::array<std::string_view, 9> DefaultAudios = {
        "BACK", "FORE", "GUI", "FUI", "USER", "FUSER", "SCENE", "NPC", "MONSTER"};
    static constexpr std::array<int, 9> DefaultAudioTypes = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    static constexpr int AutoHealInternalTime = 1800;
    static constexpr int AutoHealNum = 1;
    static constexpr int MaxHp = 1;
    static constexpr int MaxLevel = 200;     ///< levels in all; MaxLevel / 10 chapters
    static constexpr int LimitLevel = 200;   ///< highest playable level
    static constexpr int MaxBallCount = 30;  ///< balls dropped when a level starts
    static constexpr int MaxEnergy = 100;
    static constexpr int MaxBallNumber = 2048;
    /// Star k is earned at TargetPercents[k] times the target score.
    static constexpr std::array<float, 3> TargetPercents = {1.0f, 2.0f, 3.0f};
    static constexpr float AddBallDelayTime = 0.1f;  ///< seconds between balls while filling
    static constexpr float TriggerDelayTime = 0.2f;  ///< seconds between steps of level effects
    static constexpr float BombRange = 1.3f;         ///< blast radius in world units
    static constexpr int ScoreBase = 100;
    static constexpr int ScoreOffset = 50;
    static constexpr int InterInternalTime = 120;  ///< seconds between two interstitials (strictly more)
    /// Gold pack n (from 1) buys productIds[n - 1].
    static inline std::array<std::string, 6> productIds = {"INGOT0001", "INGOT0002", "INGOT0003",
                                                           "INGOT0004", "INGOT0005", "INGOT0006"};
    /// Start-up assets: data texts under "Data/", screens under "GUI/", atlases and sprite sheets
    /// under "Atlas/".
    static constexpr std::array<std::string_view, 5> ListOfData = {"sceneInfo", "goldInfo", "coinInfo",
                                                                   "itemInfo", "signInInfo"};
    static constexpr std::array<std::string_view, 13> ListOfGui = {
        "ChapterUI",    "DefeatUI", "ExchangeOkUI", "LevelUI",  "MainUI",    "PauseUI", "SceneUI",
        "SelectBallUI", "ShopUI",   "SignInUI",     "StoreTip", "SuccessUI", "TaskUI"};
    static constexpr std::array<std::string_view, 0> ListOfAtlas = {};
    static constexpr std::array<std::string_view, 2> ListOfSprite = {"ball", "guide"};

    // --- enumerations (value names are message keys and SDK tags) ---
    enum class MsgKey : int {
        UPDATE_COIN = 0,
        UPDATE_GOLD = 1,
        UPDATE_LEVEL_SCORE = 2,
        UPDATE_LEVEL_ENERGY = 3,
        UPDATE_LEVEL_STEP = 4,
        UPDATE_ITEM_COUNT = 5,
        UPDATE_TARGET_TYPE = 6,
        SELECT_BALL_FOR_BOMB = 7,
        SHOW_TIP = 8,  ///< [text]: the GUI shows it as a tip (from layers that cannot reach it)
    };
    enum class VideoTag : int {
        ENTER_LEVEL_ITEM_FREE = 0,
        SCENE_ITEM_EXCHANGE = 1,
        NEXT_LEVEL_INTER = 2,
        PAUSE_LEVEL_INTER = 3,
        SIGN_IN = 4,
        CONTINUE_STEPS = 5,
    };
    enum class InterTag : int {
        SIGNIN_TO_MAIN = 0,
        SHOP_TO_MAIN = 1,
        LEVEL_TO_MAIN = 2,
        NEXT_LEVEL_INTER = 3,
        GAME_PAUSE = 4,
    };
    enum class EventName : int {
        LEVEL_COMPLETE = 0,
        GUIDE_STEP = 1,
        OPEN_GUI = 2,
        CLOSE_GUI = 3,
        EXCHANGE_ITEM = 4,
    };
    enum class EventType : int {
        LEVEL = 0,
        GUIDE = 1,
        GUI = 2,
        EXCHANGE = 3,
    };
};

template <>
struct EnumTraits<CCConfig::MsgKey> {
    using E = CCConfig::MsgKey;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, UPDATE_COIN),
                                               FIZZ_ENUM_ENTRY(E, UPDATE_GOLD),
                                               FIZZ_ENUM_ENTRY(E, UPDATE_LEVEL_SCORE),
                                               FIZZ_ENUM_ENTRY(E, UPDATE_LEVEL_ENERGY),
                                               FIZZ_ENUM_ENTRY(E, UPDATE_LEVEL_STEP),
                                               FIZZ_ENUM_ENTRY(E, UPDATE_ITEM_COUNT),
                                               FIZZ_ENUM_ENTRY(E, UPDATE_TARGET_TYPE),
                                               FIZZ_ENUM_ENTRY(E, SELECT_BALL_FOR_BOMB),
                                               FIZZ_ENUM_ENTRY(E, SHOW_TIP)};
};
template <>
struct EnumTraits<CCConfig::VideoTag> {
    using E = CCConfig::VideoTag;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, ENTER_LEVEL_ITEM_FREE),
                                               FIZZ_ENUM_ENTRY(E, SCENE_ITEM_EXCHANGE),
                                               FIZZ_ENUM_ENTRY(E, NEXT_LEVEL_INTER),
                                               FIZZ_ENUM_ENTRY(E, PAUSE_LEVEL_INTER),
                                               FIZZ_ENUM_ENTRY(E, SIGN_IN),
                                               FIZZ_ENUM_ENTRY(E, CONTINUE_STEPS)};
};
template <>
struct EnumTraits<CCConfig::InterTag> {
    using E = CCConfig::InterTag;
    static constexpr EnumEntry<E> entries[] = {
        FIZZ_ENUM_ENTRY(E, SIGNIN_TO_MAIN), FIZZ_ENUM_ENTRY(E, SHOP_TO_MAIN),
        FIZZ_ENUM_ENTRY(E, LEVEL_TO_MAIN), FIZZ_ENUM_ENTRY(E, NEXT_LEVEL_INTER),
        FIZZ_ENUM_ENTRY(E, GAME_PAUSE)};
};
template <>
struct EnumTraits<CCConfig::EventName> {
    using E = CCConfig::EventName;
    static constexpr EnumEntry<E> entries[] = {
        FIZZ_ENUM_ENTRY(E, LEVEL_COMPLETE), FIZZ_ENUM_ENTRY(E, GUIDE_STEP), FIZZ_ENUM_ENTRY(E, OPEN_GUI),
        FIZZ_ENUM_ENTRY(E, CLOSE_GUI), FIZZ_ENUM_ENTRY(E, EXCHANGE_ITEM)};
};
template <>
struct EnumTraits<CCConfig::EventType> {
    using E = CCConfig::EventType;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, LEVEL), FIZZ_ENUM_ENTRY(E, GUIDE),
                                               FIZZ_ENUM_ENTRY(E, GUI), FIZZ_ENUM_ENTRY(E, EXCHANGE)};
};
