/*
 * Checks that VSDKLogger::log writes to the sink shared under "VSDKLogger", with a prefix before
 * each message and the level reduced to info or error.
 */
#include "Gallowin/Domain/Setup/VSDKLogger.h"

#include <gtest/gtest.h>

namespace gallowin {
namespace {

using outside::quorvanesdk::QVLogLevel;
using outside::quorvanesdk::QVSDKLogger;

TEST(VSDKLoggerTest, WritesPrefixedLinesAsInfoOrErrorUnderItsOrigin) {
    auto sink = QVSDKLogger::shared("VSDKLogger");
    // Entries left in the shared sink by earlier logging would break the exact comparison below.
    sink->clear();

    VSDKLogger::log("booting", QVLogLevel::info);
    VSDKLogger::log("failed", QVLogLevel::error);
    VSDKLogger::log("odd", QVLogLevel::warning, "[Other] ");

    EXPECT_EQ(sink->entries(), (std::vector<QVSDKLogger::Entry>{{QVLogLevel::info, "[Gallowin] booting"},
                                                                 {QVLogLevel::error, "[Gallowin] failed"},
                                                                 {QVLogLevel::info, "[Other] odd"}}));
}

}  // namespace
}  // namespace gallowin
