/*
 * Checks how a toast message from a page is read from JSON into a ToastModel and written back. One
 * table holds accepted and refused shapes, and a second test pins the text of each variant.
 */
#include "Corvessa/MHC/ToastModel.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

using platform::foundation::JSON;

TEST(ToastModelTest, DecodesThePagesToastAndRefusesOtherShapes) {
    struct Case {
        std::string name;
        JSON json;
        // Empty when decoding has to throw.
        std::optional<ToastModel> expected;
    };
    // `messageData` may be missing altogether and a part's `url` may be null, but a part needs its
    // label. `mode` takes any text, while `variant` must be one of the known words.
    const std::vector<Case> cases{
        {"full",
         JSON::parse(R"({"title":"<b>T</b>","message":"M","variant":"warning","mode":"sticky",
                         "messageData":[{"url":"https://x.test/","label":"L"},{"label":"N","url":null}]})"),
         ToastModel{"<b>T</b>", "M", std::vector<ToastMessageData>{{"https://x.test/", "L"}, {std::nullopt, "N"}},
                    ToastVariant::warning, "sticky"}},
        {"without message data", JSON::parse(R"({"title":"T","message":"M","variant":"error","mode":"any text"})"),
         ToastModel{"T", "M", std::nullopt, ToastVariant::error, "any text"}},
        {"unknown variant", JSON::parse(R"({"title":"T","message":"M","variant":"loud","mode":"m"})"), std::nullopt},
        {"no mode", JSON::parse(R"({"title":"T","message":"M","variant":"info"})"), std::nullopt},
        {"a part without label", JSON::parse(R"({"title":"T","message":"M","variant":"info","mode":"m","messageData":[{}]})"),
         std::nullopt},
        {"a number as title", JSON::parse(R"({"title":1,"message":"M","variant":"info","mode":"m"})"), std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (!testCase.expected) {
            // A refused shape has to throw the library's own exception type, not return a
            // half-filled toast.
            EXPECT_THROW(testCase.json.get<ToastModel>(), JSON::exception);
            continue;
        }
        auto toast = testCase.json.get<ToastModel>();
        EXPECT_EQ(toast, *testCase.expected);
        // Encoding and decoding again must lose nothing, including a missing `messageData` or
        // `url`.
        EXPECT_EQ(JSON(toast).get<ToastModel>(), toast);
    }
}

TEST(ToastModelTest, VariantsHaveTheirTexts) {
    EXPECT_EQ(rawValue(ToastVariant::info), "info");
    EXPECT_EQ(rawValue(ToastVariant::success), "success");
    EXPECT_EQ(rawValue(ToastVariant::warning), "warning");
    EXPECT_EQ(rawValue(ToastVariant::error), "error");
}

}  // namespace
}  // namespace corvessa
