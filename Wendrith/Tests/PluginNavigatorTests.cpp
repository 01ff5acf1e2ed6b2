/*
 * Checks how PluginNavigator picks among several plugins when asked for a destination. Scripted
 * plugins hand out scripted navigations whose claim and screen are set independently, so each
 * combination can be placed at a chosen position in the list. The table test compares the
 * navigator's answers with the expected plugin by the identity of its screen. The second test
 * counts how often each plugin was asked for its navigation.
 */
#include "Wendrith/Classes/PluginNavigator.h"

#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/ViewController.h"
#include "Tessaline/Record.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wendrith {
namespace {

namespace ui = platform::ui;

// A plugin navigation that claims destinations or not, gives a screen or not, and counts how often its
// plugin hands it out.
class ScriptedNavigation : public tessaline::PluginNavigation {
public:
    // The two flags are independent on purpose: a navigation may claim a destination and give no
    // screen, or give one it does not claim.
    ScriptedNavigation(bool claims, bool givesScreen) : claims_(claims), givesScreen_(givesScreen) {}
    bool canHandle(const tessaline::Destination&) override { return claims_; }
    std::optional<tessaline::DestinationController> destinationController(const tessaline::Destination&) override {
        if (!givesScreen_) return std::nullopt;
        // The same screen is returned on each call, so comparing pointers tells which plugin an
        // answer came from.
        return tessaline::DestinationController(screen, std::nullopt);
    }
    // Not empty, so that the navigator's own empty list below shows that it does not pass on the
    // plugins' lists.
    std::vector<std::string> objectTypeAllowlist() override { return {"Account"}; }

    std::shared_ptr<ui::ViewController> screen = ui::make<ui::ViewController>();

private:
    bool claims_, givesScreen_;
};

class ScriptedPlugin : public tessaline::Plugin {
public:
    explicit ScriptedPlugin(std::shared_ptr<ScriptedNavigation> navigation) : navigation_(std::move(navigation)) {}
    std::shared_ptr<tessaline::PluginNavigation> navigation() const override {
        ++reads;
        return navigation_;
    }
    // Mutable because navigation() is const and still has to count.
    mutable int reads = 0;

private:
    std::shared_ptr<ScriptedNavigation> navigation_;
};

TEST(PluginNavigatorTest, TheFirstPluginInListOrderThatGivesAScreenWins) {
    ui::testing::ApplicationScope scope;
    const tessaline::Record record("001", "Account", std::nullopt, {});
    struct Member {
        bool hasNavigation, claims, givesScreen;
    };
    // `screenOf` is the position of the plugin whose screen must win. With {claims, no screen}
    // before {claims, screen} it is 1: the search goes on past a claim that yields nothing. In the
    // last row canHandle is true and still no screen comes back, because claiming is enough for
    // canHandle.
    const struct {
        const char* name;
        std::vector<Member> plugins;
        bool canHandle;
        std::optional<size_t> screenOf;
    } cases[] = {
        {"no plugins", {}, false, std::nullopt},
        {"no plugin has a navigation", {{false, false, false}, {false, false, false}}, false, std::nullopt},
        {"both give a screen", {{true, true, true}, {true, true, true}}, true, 0},
        {"the first claims but gives none", {{true, true, false}, {true, true, true}}, true, 1},
        {"the first gives a screen it does not claim", {{true, false, true}, {true, true, true}}, true, 1},
        {"a plugin without navigation first", {{false, false, false}, {true, true, true}}, true, 1},
        {"claimed, no screen anywhere", {{true, true, false}}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists hold the same objects. The typed one lets the test get back to a plugin's
        // screen; the other has the element type the navigator takes.
        std::vector<std::shared_ptr<ScriptedPlugin>> plugins;
        std::vector<std::shared_ptr<tessaline::Plugin>> list;
        for (const auto& member : c.plugins) {
            auto navigation =
                member.hasNavigation ? std::make_shared<ScriptedNavigation>(member.claims, member.givesScreen) : nullptr;
            plugins.push_back(std::make_shared<ScriptedPlugin>(navigation));
            list.push_back(plugins.back());
        }
        PluginNavigator navigator(list);
        EXPECT_EQ(navigator.canHandle(record), c.canHandle);
        const auto controller = navigator.destinationController(record);
        // Fatal, because the comparison below dereferences the controller.
        ASSERT_EQ(controller.has_value(), c.screenOf.has_value());
        if (c.screenOf) {
            EXPECT_EQ(controller->viewController(), plugins[*c.screenOf]->navigation()->destinationController(record)
                                                       ->viewController());
        }
        EXPECT_TRUE(navigator.objectTypeAllowlist().empty());
    }
}

// The first plugin alone could answer here, so a read of the second shows that navigations are
// gathered before the choice is made. The counts do not tell whether this happens in the
// constructor or in the call. A count of 1 also rules out a second read of the winner.
TEST(PluginNavigatorTest, EveryPluginsNavigationIsReadBeforeAnyIsAsked) {
    ui::testing::ApplicationScope scope;
    auto first = std::make_shared<ScriptedPlugin>(std::make_shared<ScriptedNavigation>(true, true));
    auto second = std::make_shared<ScriptedPlugin>(std::make_shared<ScriptedNavigation>(true, true));
    PluginNavigator navigator({first, second});
    ASSERT_TRUE(navigator.destinationController(tessaline::Record("001", std::nullopt, std::nullopt, {})));
    EXPECT_EQ(first->reads, 1);
    EXPECT_EQ(second->reads, 1);
}

}  // namespace
}  // namespace wendrith
