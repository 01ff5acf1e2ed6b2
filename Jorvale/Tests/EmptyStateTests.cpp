#include "Jorvale/EmptyState/EmptyCardStateDisplayable.h"
#include "Jorvale/EmptyState/PreferredContentSize.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/ViewController.h"

#include <gtest/gtest.h>

#include <cstring>

namespace jorvale {
namespace {

struct Content : EmptyCardStateDisplayable {
    std::optional<std::string> error, empty, type;
    EmptyCardState current = EmptyCardState::none;

    std::optional<std::string> errorMessage() const override { return error; }
    std::optional<std::string> emptyMessage() const override { return empty; }
    std::optional<std::string> unconfiguredType() const override { return type; }
    EmptyCardState state() const override { return current; }
};

struct OwnUnconfigured : Content {
    std::optional<std::string> unconfiguredMessage() const override { return "Pick a list"; }
};

TEST(EmptyCardStateTest, EachStateShowsItsOwnMessageOnly) {
    struct Case {
        EmptyCardState state;
        std::optional<std::string> error, empty, type;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {EmptyCardState::none, "E", "M", "report", std::nullopt},
        {EmptyCardState::error, "Could not load", std::nullopt, std::nullopt, "Could not load"},
        {EmptyCardState::empty, "Could not load", std::nullopt, std::nullopt, std::nullopt},  // no fallback
        {EmptyCardState::empty, std::nullopt, "Nothing here", std::nullopt, "Nothing here"},
        {EmptyCardState::unconfigured, "E", "M", std::nullopt, std::nullopt},
        {EmptyCardState::unconfigured, std::nullopt, std::nullopt, "report",
         "No report selected yet. To add one, tap the pencil."},
    };
    for (const auto& c : cases) {
        Content content;
        content.current = c.state;
        content.error = c.error;
        content.empty = c.empty;
        content.type = c.type;
        EXPECT_EQ(content.emptyStateMessage(), c.expected) << int(c.state);
    }

    OwnUnconfigured own;
    own.current = EmptyCardState::unconfigured;
    EXPECT_EQ(own.emptyStateMessage(), "Pick a list");
}

platform::foundation::Data sizeBytes(double width, double height, size_t total) {
    platform::foundation::Data bytes(total, '\x7F');
    const double dimensions[2] = {width, height};
    std::memcpy(bytes.data(), dimensions, std::min(total, sizeof dimensions));
    return bytes;
}

TEST(PreferredContentSizeTest, ReadsTwoDoublesFromSixteenBytesElseZero) {
    platform::ui::testing::ApplicationScope scope;
    const std::pair<platform::foundation::Data, platform::ui::Size> cases[] = {
        {sizeBytes(375, 244.667, 16), {375, 244.667}},
        {sizeBytes(375, 244.667, 24), {375, 244.667}},  // bytes after the sixteenth ignored
        {{}, {0, 0}},
        {sizeBytes(375, 244.667, 1), {0, 0}},  // cut short: like an empty buffer
        {sizeBytes(375, 244.667, 15), {0, 0}},
    };
    for (const auto& [buffer, expected] : cases) {
        auto controller = platform::ui::make<platform::ui::ViewController>();
        controller->setPreferredContentSize({1, 1});
        configurePreferredContentSize(*controller, buffer);
        EXPECT_EQ(controller->preferredContentSize(), expected) << buffer.size();
    }
    EXPECT_EQ(PreferredContentSizeConstants::mobileHomeCardDefaultHeight, 244.667);
    EXPECT_EQ(PreferredContentSizeConstants::preferredContentSizeKey, "preferredContentSize");
}

}  // namespace
}  // namespace jorvale
