/*
 * Checks the log writer, the conversions between enum values, names and numbers, and the fixed
 * start-up lists. Log text is read back through a sink or a LogCapture instead of the console. The
 * enum helpers work from the entries that EnumTraits holds for a type, and Medal supplies a small
 * table with a gap and a single description to reach the edge cases.
 */
#include <gtest/gtest.h>

#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/cc_log.h"
#include "framework/cs_extensions.h"
#include "framework/scene_types.h"
#include "framework/timer_system.h"
#include "framework/touch_dispather.h"
#include "fw_support.h"

namespace {

// The values skip 3 and 4, which gives the tests numbers that no entry declares.
enum class Medal : int { BRONZE = 1, SILVER = 2, GOLD = 5 };

}  // namespace

// A specialisation must stand in a namespace enclosing the template, so the unnamed namespace is
// closed before it and reopened after it.
template <>
struct EnumTraits<Medal> {
    // BRONZE alone carries a description, so SILVER can show what happens without one.
    static constexpr EnumEntry<Medal> entries[] = {FIZZ_ENUM_ENTRY_D(Medal, BRONZE, "third place"),
                                                   FIZZ_ENUM_ENTRY(Medal, SILVER),
                                                   FIZZ_ENUM_ENTRY(Medal, GOLD)};
};

namespace {

TEST(CCLogTest, EachLevelWritesOneFormattedLineAtItsEngineLevel) {
    struct Case {
        // The pointer type picks the text form of each log call, which also accepts other types
        // such as the 42 used further down.
        void (*write)(std::string_view);
        eng::LogLevel level;
        const char* line;
    };
    const Case cases[] = {
        {&CCLog::D, eng::LogLevel::Debug, "<color=#2196F3>QIRV-DEBUG:GAME LAUNCH...</color>"},
        {&CCLog::I, eng::LogLevel::Info, "<color=#4CAF50>QIRV-INFO:GAME LAUNCH...</color>"},
        {&CCLog::W, eng::LogLevel::Warn, "<color=#FF9800>QIRV-WARN:GAME LAUNCH...</color>"},
        {&CCLog::E, eng::LogLevel::Error, "<color=#F44336>QIRV-ERROR:GAME LAUNCH...</color>"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<eng::LogLevel, std::string>> got;
        eng::Log::SetSink(
            [&](eng::LogLevel l, std::string_view line) { got.emplace_back(l, std::string(line)); });
        c.write("GAME LAUNCH...");
        // The sink refers to got, which ends with this round of the loop, so it is taken out
        // before that.
        eng::Log::SetSink({});
        ASSERT_EQ(got.size(), 1u) << c.line;
        EXPECT_EQ(got[0].first, c.level);
        EXPECT_EQ(got[0].second, c.line);
    }
}

TEST(CCLogTest, NonTextMessagesAreWrittenInTextFormAndErrorThrowsWithoutWriting) {
    LogCapture log;
    CCLog::I(42);
    EXPECT_EQ(log.lines, std::vector<std::string>{InfoLine("42")});
    try {
        CCLog::Error("broken record");
        FAIL() << "Error must throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "broken record");
    }
    // Still the one line from CCLog::I; Error threw its message and wrote nothing.
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(EnumTextTest, EnumKeysAreTheBareValueNames) {
    EXPECT_EQ(CSExtensions::EnumToString(GameState::START), "START");
    EXPECT_EQ(CSExtensions::EnumToString(CCConfig::MsgKey::UPDATE_GOLD), "UPDATE_GOLD");
    EXPECT_EQ(CSExtensions::EnumToString(CCConfig::MsgKey::UPDATE_COIN), "UPDATE_COIN");
    EXPECT_EQ(CSExtensions::EnumToString(TouchDispathEvent::CC_TOUCH_END), "CC_TOUCH_END");
    // Equal names of two enumerations give the same key.
    EXPECT_EQ(CSExtensions::EnumToString(SceneObjType::BALL), CSExtensions::EnumToString(LayerName::BALL));
    EXPECT_EQ(CSExtensions::EnumToString(Medal::GOLD), "GOLD");
    // A number the enumeration does not declare is written as that number.
    EXPECT_EQ(CSExtensions::EnumToString(static_cast<Medal>(3)), "3");
}

TEST(EnumTextTest, ParsingNamesAndNumbers) {
    EXPECT_EQ(CSExtensions::IntToEnum<Medal>(3), static_cast<Medal>(3));  // undeclared, still that number
    EXPECT_EQ(CSExtensions::EnumToInt(CSExtensions::IntToEnum<Medal>(3)), 3);
    EXPECT_EQ(CSExtensions::StringToEnum<GameState>("PAUSE"), GameState::PAUSE);
    // Digits are accepted as well as names: PAUSE has the value 5.
    EXPECT_EQ(CSExtensions::StringToEnum<GameState>("5"), GameState::PAUSE);
    EXPECT_EQ(CSExtensions::IntToEnum<TimerType>(std::string_view("GAME")), TimerType::GAME);
    EXPECT_EQ(CSExtensions::EnumToInt(TimerType::GAME), 3);
    // Wrong case, a name with a letter too many, an empty text and a number with a tail: a match
    // has to cover the whole text exactly.
    for (const char* bad : {"pause", "PAUSED", "", "4x"}) {
        EXPECT_THROW(CSExtensions::StringToEnum<GameState>(bad), EnumParseError) << bad;
        EXPECT_THROW(CSExtensions::IntToEnum<GameState>(std::string_view(bad)), EnumParseError) << bad;
    }
}

TEST(EnumTextTest, DescriptionsAndDictionary) {
    EXPECT_EQ(CSExtensions::GetDescription(Medal::BRONZE, false), "third place");
    // With true, a value lacking a description falls back to its name. With false it gives
    // nullopt.
    EXPECT_EQ(CSExtensions::GetDescription(Medal::SILVER, true), "SILVER");
    EXPECT_EQ(CSExtensions::GetDescription(Medal::SILVER, false), std::nullopt);
    // 9 is not declared, so there is no name to fall back to, even with true.
    EXPECT_EQ(CSExtensions::GetDescription(static_cast<Medal>(9), true), std::nullopt);

    auto dict = CSExtensions::EnumToDictionary<Medal>([](Medal m) { return CSExtensions::EnumToString(m); });
    EXPECT_EQ(dict, (std::map<int, std::string>{{1, "BRONZE"}, {2, "SILVER"}, {5, "GOLD"}}));

    try {
        // A non-enum type compiles here and is refused at run time, by an exception that also
        // names the parameter.
        CSExtensions::EnumToDictionary<int>([](int) { return std::string(); });
        FAIL() << "a non-enum type must be refused";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "传入的参数必须是枚举类型！");
        EXPECT_EQ(e.paramName(), "enumType");
    }
}

TEST(CCConfigTest, StartUpListsAddUpToTwentyAssetsAndAudioTablesMatch) {
    // Adding or dropping a start-up asset in any of the four lists changes this sum.
    EXPECT_EQ(CCConfig::ListOfGui.size() + CCConfig::ListOfAtlas.size() + CCConfig::ListOfData.size() +
                  CCConfig::ListOfSprite.size(),
              20u);
    // The two tables belong together, so a default audio needs a type beside it.
    EXPECT_EQ(CCConfig::DefaultAudios.size(), CCConfig::DefaultAudioTypes.size());
}

}  // namespace
