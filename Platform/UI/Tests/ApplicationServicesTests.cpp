/*
 * Checks services that belong to one application object: the record of opened addresses, the
 * haptic count, and a pasteboard written from several threads. Each ApplicationScope supplies the
 * application under test, so the records start empty with it.
 */
#include "Platform/UI/Application.h"
#include "Platform/UI/SelectionFeedbackGenerator.h"
#include "Platform/UI/Testing/ApplicationScope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace platform::ui {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::Optional;

TEST(ApplicationServicesTest, OpenedAddressesAndHapticsAreRecordedPerApplication) {
    {
        testing::ApplicationScope scope;
        scope.app().open("https://example.test/privacy");
        scope.app().open("tel:5550100");
        SelectionFeedbackGenerator haptics;
        haptics.selectionChanged();
        haptics.selectionChanged();
        EXPECT_THAT(scope.app().openedURLs(), ElementsAre("https://example.test/privacy", "tel:5550100"));
        EXPECT_EQ(scope.app().selectionFeedbackCount(), 2);
    }
    // The first scope has ended by here, so empty records show that nothing carries over to the
    // next application.
    testing::ApplicationScope fresh;
    EXPECT_TRUE(fresh.app().openedURLs().empty());
    EXPECT_EQ(fresh.app().selectionFeedbackCount(), 0);
}

TEST(ApplicationServicesTest, PasteboardTakesTextFromAnyThreadAndKeepsTheLastWhole) {
    testing::ApplicationScope scope;
    auto& pasteboard = scope.app().pasteboard();
    EXPECT_EQ(pasteboard.string(), std::nullopt);
    // Each text is one letter repeated 4096 times, so a read that mixed two writes would equal
    // neither.
    const std::string first(4096, 'a'), second(4096, 'b');
    std::vector<std::thread> writers;
    for (const auto* text : {&first, &second}) {
        writers.emplace_back([&pasteboard, text] {
            for (int i = 0; i < 200; ++i) pasteboard.setString(*text);
        });
    }
    // No value is allowed here because a read can come before either thread's first write; after
    // the joins it no longer is.
    for (int i = 0; i < 200; ++i) EXPECT_THAT(pasteboard.string(), AnyOf(std::nullopt, Optional(first), Optional(second)));
    for (auto& writer : writers) writer.join();
    EXPECT_THAT(pasteboard.string(), AnyOf(Optional(first), Optional(second)));
    pasteboard.setString(std::nullopt);
    EXPECT_EQ(pasteboard.string(), std::nullopt);
}

}  // namespace
}  // namespace platform::ui
