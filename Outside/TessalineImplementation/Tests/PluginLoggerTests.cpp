/*
 * Checks that a line logged through PluginLogger reaches the shared component of the same name
 * with its level translated, one case per level and in the order of logging.
 */
#include "Outside/TessalineImplementation/PluginLogger.h"

#include <gtest/gtest.h>

namespace outside::tessalineimplementation {
namespace {

using Level = quorvanesdk::QVSDKLogger::Level;

TEST(PluginLoggerTest, WritesEachLevelToTheComponentNamedAfterThePlugin) {
    PluginLogger logger("Wendrith-PluginLoggerTest");
    const auto component = quorvanesdk::QVSDKLogger::shared("Wendrith-PluginLoggerTest");
    // Emptied first, so that the exact count below covers just the four lines logged here.
    component->clear();
    const std::pair<tessaline::LogLevel, Level> cases[] = {
        {tessaline::LogLevel::error, Level::error},
        {tessaline::LogLevel::warning, Level::warning},
        {tessaline::LogLevel::info, Level::info},
        {tessaline::LogLevel::debug, Level::debug},
    };
    for (const auto& [level, expected] : cases) logger.log("line", level);
    const auto entries = component->entries();
    // A wrong count has to stop the test here, because the loop would otherwise index past the end
    // of the entries.
    ASSERT_EQ(entries.size(), 4u);
    for (std::size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(entries[index], (quorvanesdk::QVSDKLogger::Entry{cases[index].second, "line"}));
    }
    EXPECT_EQ(logger.pluginName(), "Wendrith-PluginLoggerTest");
}

}  // namespace
}  // namespace outside::tessalineimplementation
