/*
 * Tests two parts of the profile menu inside a hosting controller in a live window: the table of
 * options and the remote avatar. OptionRowsTest hosts an element, settles the screen and reads the
 * resulting table or image. AvatarTest builds on it with a local server, a signed-in user and an
 * icon service in a registry, so that a rendering can lead to a real request. The avatar tests
 * compare what is drawn with the requests the server has counted. Work finishes on other threads,
 * so they wait and settle the screen before judging.
 */
#include "Orvessel/Classes/Orvessel.h"
#include "Outside/QuorvaneSDK/QVNetworkConfiguration.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Window.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/InMemoryCache.h"
#include "TestSupport/ContractDoubles/RecordingInstrumentation.h"
#include "TestSupport/ContractDoubles/RecordingLogger.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOptionsListView.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuOptionsView.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/ProfileMenuTableViewCell.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/RemoteImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace wendrith {
namespace {

namespace dc = platform::declarative;
namespace ui = platform::ui;
using platform::foundation::URL;

// Options that count their taps.
struct CountedOptions {
    // Each slot belongs to the option at the same position in options(). The actions capture
    // `this`, so the struct must stay in place for as long as an option made from it can be
    // tapped.
    int taps[3] = {0, 0, 0};
    std::vector<ProfileMenuOption> options() {
        return {{"Help", ui::Image::system("questionmark"), [this] { ++taps[0]; }},
                {"Settings", ui::Image::system("gear"), [this] { ++taps[1]; }},
                {"Logout", ui::Image::system("door"), [this] { ++taps[2]; }}};
    }
};

class OptionRowsTest : public ::testing::Test {
protected:
    // Replaces the window's root with a new hosting controller, so a second call in one test
    // starts with fresh view state. The content can be inspected once settle() has run.
    void show(dc::Element content) {
        controller = ui::make<dc::HostingController>(std::move(content));
        scope.window()->setRootViewController(controller);
        screen.settle();
    }
    std::shared_ptr<ProfileMenuOptionsView> table() {
        auto tables = screen.imperative().findAll<ProfileMenuOptionsView>();
        // A fatal assertion cannot be used in a function that returns a value, so a wrong count is
        // recorded here and at(0) throws if there is no table.
        EXPECT_EQ(tables.size(), 1u);
        return tables.at(0);
    }

    ui::testing::ApplicationScope scope;
    dc::ScreenDriver screen{scope};
    std::shared_ptr<dc::HostingController> controller;
    CountedOptions counted;
};

TEST_F(OptionRowsTest, RowsShowTheirOptionsAndRunExactlyTheTappedAction) {
    show(ProfileMenuOptionsListView::element(counted.options()));
    auto rows = table();
    EXPECT_FALSE(rows->isScrollEnabled);
    EXPECT_EQ(rows->style(), ui::TableStyle::insetGrouped);
    EXPECT_EQ(rows->separatorInset.left, 52);
    EXPECT_EQ(rows->separatorColor, ui::Color(0xD6 / 255.0, 0xD6 / 255.0, 0xD6 / 255.0));
    ASSERT_EQ(rows->numberOfRows(0), 3);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(rows->rectForRow({0, row}).size.height, 48) << row;

    auto node = screen.find("profileMenuCell_Settings");
    // find() can return different kinds of node. std::get throws if this one is not a view, and
    // the cast gives null if the view is not a menu cell, which the assertion below catches.
    auto cell = std::dynamic_pointer_cast<ProfileMenuTableViewCell>(std::get<std::shared_ptr<ui::View>>(node));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accessibility().traits, ui::AccessibilityTraits::button);
    EXPECT_EQ(cell->labelView()->text(), "Settings");
    EXPECT_EQ(cell->labelView()->textColor(), ui::Color(0x18 / 255.0, 0x18 / 255.0, 0x18 / 255.0));
    EXPECT_EQ(cell->iconView()->image(), ui::Image::system("gear"));

    screen.tap(node);
    EXPECT_EQ(counted.taps[0], 0);
    EXPECT_EQ(counted.taps[1], 1);
    EXPECT_EQ(counted.taps[2], 0);
    EXPECT_EQ(rows->indexPathForSelectedRow(), std::nullopt);  // deselected at once

    // Looked up and tapped a second time: the row's action runs again, taking the count from 1 to
    // 2, so the first tap did not use the row up.
    screen.tap(screen.find("profileMenuCell_Settings"));
    EXPECT_EQ(counted.taps[1], 2);
}

TEST_F(OptionRowsTest, AnEmptyListShowsNoRowsAndHeaderAndFooterTakeNoHeight) {
    show(ProfileMenuOptionsListView::element({}));
    auto rows = table();
    EXPECT_EQ(rows->numberOfRows(0), 0);
    // For double, min() is the smallest positive normal number, about 2.2e-308, and not the most
    // negative one. The expected height is therefore next to nothing but not zero.
    EXPECT_EQ(rows->tableHeaderView()->frame().size.height, std::numeric_limits<double>::min());
    EXPECT_EQ(rows->tableFooterView()->frame().size.height, std::numeric_limits<double>::min());
}

TEST_F(OptionRowsTest, ARebuildReloadsTheSameTable) {
    auto other = counted.options();
    // Drops "Logout", leaving two options for the second element.
    other.pop_back();
    show(ProfileMenuOptionsListView::element(counted.options()));
    auto first = table();
    controller->setRootView(ProfileMenuOptionsListView::element(other));
    screen.settle();
    // The rebuild must keep the table instance. It is expected to go on answering three rows, the
    // count it was first built with, although the new element carries two options.
    EXPECT_EQ(table(), first);
    EXPECT_EQ(first->numberOfRows(0), 3);
}

// The avatar against the local platform server through the real icon service.
class AvatarTest : public OptionRowsTest {
protected:
    using QVUserAccountManager = outside::quorvanesdk::QVUserAccountManager;

    // The server starts before its base URL is read into the credentials. The user and the extra
    // trust anchor let the icon service make its requests to this server over a connection whose
    // certificate the server's own authority signed.
    void SetUp() override {
        server.start();
        outside::quorvanesdk::QVOAuthCredentials::Endpoints endpoints;
        endpoints.instanceUrl = URL::fromString(server.baseURL());
        auto credentials = std::make_shared<outside::quorvanesdk::QVOAuthCredentials>(endpoints, "tok-9");
        QVUserAccountManager::shared().setCurrentUser(
            std::make_shared<outside::quorvanesdk::QVUserAccount>("005", "00D", credentials));
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(server.certificateAuthorityPEM());
        // Two APIs are in play. This one belongs to the icon service and carries a cache,
        // instrumentation and a logger; the one from shellAPI() goes to the avatar and carries
        // just a user and a service provider.
        auto iconAPI = std::make_shared<tessaline::PlatformAPI>(user(std::nullopt), nullptr, nullptr,
                                                                std::make_shared<testsupport::InMemoryCache>(),
                                                                std::make_shared<testsupport::RecordingInstrumentation>(),
                                                                nullptr, std::make_shared<testsupport::RecordingLogger>(),
                                                                nullptr);
        registry->add(orvessel::Orvessel::serviceIdentifier(), orvessel::Orvessel::make(iconAPI, 604800));
    }
    // The current user and the trust anchor are process-wide and would outlive the fixture, so
    // they are reset for later tests. The avatar's controller is let go first, while the services
    // and the server are still there.
    void TearDown() override {
        controller.reset();
        scope.window()->setRootViewController(nullptr);
        registry->removeAll();
        QVUserAccountManager::shared().setCurrentUser(nullptr);
        outside::quorvanesdk::QVNetworkConfiguration::setExtraTrustAnchorPEM(std::nullopt);
        server.stop();
    }

    // Callers here pass no avatar. The URL under test goes straight to RemoteImage and is not
    // taken from the user.
    static tessaline::User user(std::optional<URL> avatar) {
        return tessaline::User("005", tessaline::Org("00D", std::nullopt), "ada@example.com", "Ada", std::nullopt,
                               std::move(avatar));
    }
    std::shared_ptr<tessaline::PlatformAPI> shellAPI(std::shared_ptr<tessaline::ServiceProvider> provider) {
        return std::make_shared<tessaline::PlatformAPI>(user(std::nullopt), nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, std::move(provider));
    }
    dc::Element avatarOf(std::optional<URL> url, std::shared_ptr<tessaline::ServiceProvider> provider) {
        // Each call makes a new PlatformAPI, so rendering again with the same URL still hands the
        // avatar a different API object. Fetching once must not depend on that object staying the
        // same.
        return dc::component<RemoteImage>(std::move(url), shellAPI(std::move(provider)));
    }
    // The picture the avatar draws now.
    ui::Image drawn() {
        auto images = screen.declarative(*controller).findAll(dc::ElementKind::image);
        // Exactly one image is expected, be it the placeholder or the fetched picture; at(0)
        // throws if there is none.
        EXPECT_EQ(images.size(), 1u);
        return images.at(0).element().spec<dc::ImageSpec>().image;
    }
    bool showsPlaceholder() { return drawn().name() == "defaultavatar"; }
    // Drains the main queue until `done`, for at most five seconds.
    template <class F>
    bool waitFor(F done) {
        // A steady clock keeps the limit at five seconds even if the system time is changed. The
        // condition is tested before the deadline, so one that already holds returns true without
        // a pause.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // Sleeping alone would not help: an answer shows on the screen after the main queue
            // has run.
            screen.settle();
        }
        return true;
    }
    // Renders the avatar again, as a rebuild of the menu does.
    void rerender(dc::Element again) {
        controller->setRootView(std::move(again));
        screen.settle();
    }

    testsupport::PlatformServer server;
    std::shared_ptr<testsupport::ServiceRegistry> registry = std::make_shared<testsupport::ServiceRegistry>();
};

TEST_F(AvatarTest, FetchesOnceWhileRenderingsRepeatThenShowsThePicture) {
    const auto url = URL::fromString(server.url("/icons/avatar.png"));
    // Holding the request keeps the fetch open while the avatar is rendered again. Without it the
    // answer could arrive first and the repeated renderings would test nothing.
    server.holdRequests("/icons/avatar.png");
    show(avatarOf(url, registry));
    // The first request must have reached the server before the repeats begin.
    ASSERT_TRUE(server.waitForHeldRequests(1));
    for (int i = 0; i < 3; ++i) rerender(avatarOf(url, registry));
    EXPECT_TRUE(showsPlaceholder());

    server.releaseHeldRequests();
    ASSERT_TRUE(waitFor([&] { return !showsPlaceholder(); })) << screen.dump();
    EXPECT_TRUE(drawn().hasBitmap());
    // One rendering from show() and three repeats came before the answer, yet the server has
    // counted a single request.
    EXPECT_EQ(server.requests("/icons/avatar.png").size(), 1u);
    // A rendering after the picture has arrived adds no request either.
    rerender(avatarOf(url, registry));
    EXPECT_EQ(server.requests("/icons/avatar.png").size(), 1u);
}

TEST_F(AvatarTest, AnAnswerWithoutPictureKeepsThePlaceholderAndStartsNoLoop) {
    const auto url = URL::fromString(server.url("/icons/missing.png"));
    show(avatarOf(url, registry));
    // The request is counted when it reaches the server, which may be before its answer has been
    // handled here.
    ASSERT_TRUE(waitFor([&] { return server.requests("/icons/missing.png").size() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // time for the answer and any refetch
    screen.settle();
    // The settle above may deliver the answer and render again. This second pause gives a request
    // started by that rendering time to reach the server and be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    screen.settle();
    EXPECT_TRUE(showsPlaceholder());
    EXPECT_EQ(server.requests("/icons/missing.png").size(), 1u);

    // The unsuccessful fetch is not remembered for good: the count goes from 1 to 2.
    rerender(avatarOf(url, registry));  // a later rendering asks again
    EXPECT_TRUE(waitFor([&] { return server.requests("/icons/missing.png").size() == 2; }));
}

TEST_F(AvatarTest, MissingPiecesShowThePlaceholderWithoutAFetch) {
    const auto url = URL::fromString(server.url("/icons/avatar.png"));
    // Each row takes away one thing a fetch needs and leaves the other two in place. The last uses
    // an empty registry, where the lookup of the icon service finds nothing.
    const struct {
        std::string name;
        std::optional<URL> url;
        std::shared_ptr<tessaline::ServiceProvider> provider;
    } cases[] = {
        {"no avatar URL", std::nullopt, registry},
        {"no service provider", url, nullptr},
        {"no icon service", url, std::make_shared<testsupport::ServiceRegistry>()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        show(avatarOf(each.url, each.provider));
        // Time for an unwanted request to arrive, so that the count after the loop means
        // something.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        screen.settle();
        EXPECT_TRUE(showsPlaceholder());
    }
    // Asked without a path, so a request to some other address on the server would be noticed too.
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace wendrith
