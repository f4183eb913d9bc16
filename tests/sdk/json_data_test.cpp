// Reading the platform's answers into their records.
#include "sdk/json_data.h"

#include <gtest/gtest.h>

namespace {

// Checks how JSON text from the platform becomes a record whose fields are all text. Members are
// matched by name, unknown ones are passed over, and text that is not a JSON object gives no
// record but an error message.
TEST(JsonData, ReadsMembersByNameAndLeavesMissingOnesEmpty) {
    auto video = ReadJsonData<VideoData>(R"({"isSuccess":"true","extra":{"a":1},"tag":"SIGN_IN"})");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->tag, "SIGN_IN");
    EXPECT_EQ(video->isSuccess, "true");
    // The JSON has no "name", so the record keeps its default; the next record shows that a given
    // name replaces it.
    EXPECT_EQ(video->name, "ReflectData");

    // A null member counts as missing: isSuccess stays empty, just like the absent purchaseDate.
    auto partial = ReadJsonData<ExchangeData>(R"({"productID":"INGOT0003","name":"buy","isSuccess":null})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->productID, "INGOT0003");
    EXPECT_EQ(partial->name, "buy");
    EXPECT_EQ(partial->purchaseDate, "");
    EXPECT_EQ(partial->isSuccess, "");

    auto empty = ReadJsonData<ShareData>("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->isSuccess, "");
}

TEST(JsonData, ReadsNonTextMembersAsTheirJsonText) {
    auto data = ReadJsonData<ExchangeData>(R"({"productID":7,"purchaseDate":1718452800,"isSuccess":true})");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->productID, "7");
    EXPECT_EQ(data->purchaseDate, "1718452800");
    EXPECT_EQ(data->isSuccess, "true");
}

TEST(JsonData, TextThatIsNotAnObjectIsUnreadable) {
    // Several of these are valid JSON, such as [1,2], 42 and null, but they have no members to
    // read and so must fail like broken text.
    for (const char* text : {"", "nonsense", R"({"tag":"x")", "[1,2]", R"("text")", "42", "null"}) {
        std::string error;
        EXPECT_FALSE(ReadJsonData<VideoData>(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
