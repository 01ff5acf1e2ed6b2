#include "Jorvale/Extensions/Palette.h"
#include "Jorvale/PillButton/PillButton.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/Host.h"
#include "Platform/UI/Testing/ApplicationScope.h"

#include <gtest/gtest.h>

namespace jorvale {
namespace {

namespace declarative = platform::declarative;

class PillButtonTest : public ::testing::Test {
protected:
    platform::ui::testing::ApplicationScope scope;
};

TEST_F(PillButtonTest, PressingDarkensTheBackgroundUntilReleaseThenTheActionRuns) {
    int taps = 0;
    declarative::Host host(declarative::component<PillButton>("Follow", [&] { ++taps; }));
    declarative::Driver driver(host, scope.clock());
    host.render();
    const auto button = driver.findText("Follow");

    EXPECT_EQ(declarative::dump(host),
              "PillButton > Button \"Follow\" style PillButtonStyle\n"
              "  Text \"Follow\" 14 semibold pad(v9) pad(h12) bg #ECEBEA #2B2826 clip(rr4)\n");
    driver.press(button);
    EXPECT_NE(declarative::dump(host).find("bg #C9C7C5"), std::string::npos);
    EXPECT_EQ(taps, 0);
    driver.release(button);
    EXPECT_NE(declarative::dump(host).find("bg #ECEBEA"), std::string::npos);
    EXPECT_EQ(taps, 1);
}

TEST_F(PillButtonTest, WithoutAnActionATapDoesNothing) {
    declarative::Host host(declarative::component<PillButton>("Later", nullptr));
    declarative::Driver driver(host, scope.clock());
    host.render();
    driver.tap(driver.findText("Later"));
    EXPECT_NE(declarative::dump(host).find("Text \"Later\""), std::string::npos);
}

}  // namespace
}  // namespace jorvale
