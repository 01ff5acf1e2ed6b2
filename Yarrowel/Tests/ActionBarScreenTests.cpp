// A record screen with its action bar, driven as a user: icons come from the local HTTPS platform server
// through the shared image downloader.
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/HttpImageLoader.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"
#include "TestSupport/PlatformServer/PlatformServer.h"
#include "Yarrowel/ActionBar/ActionBubble.h"
#include "Yarrowel/Joystick/Joystick.h"
#include "Yarrowel/MoreActions/MoreActionsTableViewCell.h"
#include "Yarrowel/MoreActions/MoreActionsViewController.h"
#include "Yarrowel/Tests/ActionFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <unistd.h>

namespace yarrowel {
namespace {

namespace ui = platform::ui;
using platform::dispatch::MainQueue;
using platform::foundation::Bundle;

// Fetches icons with the shared downloader; its answers arrive on the main queue.
class ServerImageProvider : public YarrowelImageProvider {
public:
    explicit ServerImageProvider(std::shared_ptr<ui::ImageLoader> loader) : loader_(std::move(loader)) {}
    void image(const platform::foundation::URL& url, const std::string&, Completion completion) override {
        // The cache key is dropped, so only the URL tells one icon from another; SetUp gives each
        // action its own "?icon=" number for that.
        loader_->load(url.absoluteString(), {}, std::move(completion));
    }

private:
    std::shared_ptr<ui::ImageLoader> loader_;
};

// The record screen stand-in: the bar across its top, the host of the bar and of the joystick.
class RecordScreen : public ui::ViewController,
                     public NativeActionBarViewDataSource,
                     public NativeActionBarViewDelegate,
                     public JoystickDelegate,
                     public JoystickResponder {
public:
    RecordScreen(std::vector<ActionModel> actions, std::shared_ptr<YarrowelConfiguration> configuration)
        : actions_(std::move(actions)), configuration_(std::move(configuration)) {}

    void viewDidLoad() override {
        setTitle("Acme Corporation");
        // The view's width is read here, so the bar fits the window the screen was loaded in: 390
        // x 73 in the dump below.
        bar = makeBar(*configuration_, {{0, 0}, {view()->frame().size.width, 73}});
        view()->addSubview(bar);
        // The bar and the joystick are handed weak pointers to the screen, which owns them both,
        // so no ownership cycle arises. shared_from_this needs the screen to be held by a
        // shared_ptr already, so this can't move into the constructor.
        auto self = std::static_pointer_cast<RecordScreen>(shared_from_this());
        bar->dataSource = std::weak_ptr<NativeActionBarViewDataSource>(self);
        bar->delegate = std::weak_ptr<NativeActionBarViewDelegate>(self);
        joystick = ui::make<Joystick>(true, bar->appearance());
        // The joystick covers exactly the bar's area, but its long press is attached to the bar
        // itself, which is why the dump lists that gesture on NativeActionBarView.
        joystick->setFrame(bar->frame());
        view()->addSubview(joystick);
        joystick->addGestureToView(*bar);
        joystick->delegate = std::weak_ptr<JoystickDelegate>(self);
        // Comes last, when the data source is set and the bar has something to ask for its
        // actions.
        bar->reload();
    }

    int numberOfActions() override { return int(actions_.size()); }
    bool isEmpty() override { return actions_.empty(); }
    std::optional<ActionModel> modelForIndex(int index) override {
        // With seven actions, indices 0 to 6 give a model; -1 and 7 give none instead of reading
        // outside the vector.
        return index >= 0 && index < int(actions_.size()) ? std::optional(actions_[index]) : std::nullopt;
    }
    std::vector<ActionModel> actionModels() override { return actions_; }
    // Unlike modelForIndex, at() throws on an index outside the list, so a wrong pick fails
    // loudly. The name is stored rather than the index: index 1 becomes "action1.dev".
    void didSelectAction(int index) override { picks.push_back(actions_.at(index).devNameOrId()); }
    std::shared_ptr<JoystickResponder> responder(Joystick&) override {
        return std::static_pointer_cast<RecordScreen>(shared_from_this());
    }
    // Nothing to do when a move ends: the joystick's pick is recorded through didSelectAction,
    // like the others.
    void moveDidEnd(Joystick&, std::shared_ptr<JoystickResponder>) override {}
    std::shared_ptr<NativeActionBarView> actionBar() override { return bar; }
    bool shouldStartJoystick() override { return true; }
    std::string debugName() const override { return "RecordScreen"; }

    // Null until viewDidLoad has run; SetUp shows the screen and settles before a test body uses
    // it.
    std::shared_ptr<NativeActionBarView> bar;
    std::shared_ptr<Joystick> joystick;
    std::vector<std::string> picks;

private:
    std::vector<ActionModel> actions_;
    std::shared_ptr<YarrowelConfiguration> configuration_;
};

// The sheet is presented over the navigation controller.
class TopPresenter : public YarrowelMoreActionsPresenterProvider {
public:
    // Gives null once the navigation controller is gone.
    std::shared_ptr<ui::ViewController> presenter(NativeActionBarView&) override { return controller.lock(); }
    // Filled in after construction, because the navigation controller needs the screen, the screen
    // its configuration, and the configuration this provider. Held weakly, since a strong pointer
    // would close that chain into a cycle.
    std::weak_ptr<ui::ViewController> controller;
};

// Shows a RecordScreen with seven actions inside a navigation controller, with real downloads from
// a local server. SetUp swaps the process-wide main bundle for a temporary one and TearDown puts
// the former back. The sheet is presented over the navigation controller, so sheet() looks for it
// there.
class ActionBarScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must run before the screen is shown, as the bar's icons are requested from this server.
        server.start();
        platform::net::URLSessionConfiguration session;
        // The server's certificate is issued by its own authority, so without this extra anchor
        // the HTTPS downloads would be refused.
        session.extraTrustAnchorPEM = server.certificateAuthorityPEM();
        images = std::make_shared<ServerImageProvider>(std::make_shared<ui::HttpImageLoader>(session));
        // Must come before the screen loads, so that the bar finds its "More" title in the host's
        // bundle.
        useStrings();
        const char* names[] = {"Log a Call", "New Task", "Edit", "Clone", "Delete", "Share", "Follow"};
        std::vector<ActionModel> actions;
        for (int index = 0; index < 7; ++index) {
            // Index, API name and title run in step: index 5 is "action5", titled "Share", and its
            // pick is recorded as "action5.dev". The image data stays unset, so the icon has to
            // come from the URL.
            actions.push_back(action("action" + std::to_string(index), names[index], std::nullopt,
                                     server.url("/images/photo.png?icon=" + std::to_string(index))));
        }
        screen = ui::make<RecordScreen>(std::move(actions), configuration(images, presenters));
        navigation = ui::make<ui::NavigationController>(screen);
        // Must be set before anything asks to present the sheet; until then presenter() returns
        // null.
        presenters->controller = navigation;
        scope.window()->setRootViewController(navigation);
        driver.settle();
    }
    void TearDown() override {
        // The former bundle goes back before the directory is deleted, so the main bundle never
        // points at a folder that is gone.
        Bundle::setMain(previousMain);
        std::filesystem::remove_all(strings);
    }
    // The host's texts: a main bundle with the bar's keys.
    void useStrings() {
        std::filesystem::create_directories(strings);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the bundle is made the main one.
        std::ofstream(strings / "Localizable.strings.json") << R"({"MORE_TITLE": "More",
            "OPEN_FULL_ACTION_BUTTON_LABEL": "Open full sheet actions",
            "CLOSE_ACTION_BUTTON_LABEL": "Close actions",
            "SHOW_CLOSE_FULL_ACTION_BUTTON_LABEL": "Showing full sheet actions. Close",
            "SHOW_CLOSE_HALF_ACTION_BUTTON_LABEL": "Showing half sheet actions. Close"})";
        // The path is resolved while the former main bundle is still in place, so keep this ahead
        // of setMain.
        Bundle::registerNamed("Yarrowel", Bundle::named("Yarrowel")->bundlePath());  // stays beside the tests
        Bundle::setMain(strings);
    }
    // Drains the main queue until `done` holds (the downloads answer on it), for at most 10 seconds.
    void waitUntil(const std::function<bool()>& done, const char* what) {
        // A steady clock, so a change of the system time can't shorten or stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the first drain, so one that already holds costs no wait.
        while (!done()) {
            MainQueue::drain();
            // A fatal assertion leaves only this helper: on a timeout the failure is recorded with
            // `what`, the settling is skipped and the calling test goes on.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << what;
            // Gives the download threads time to post their answers without spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        driver.settle();
    }
    std::shared_ptr<MoreActionsViewController> sheet() {
        // Null when nothing is presented, and also when the presented controller is of another
        // type.
        return std::dynamic_pointer_cast<MoreActionsViewController>(navigation->presentedViewController());
    }

    // Members are destroyed in reverse order: the navigation controller and the screen go first,
    // then the driver, the application scope it refers to, and last the server. Keep the scope
    // ahead of the driver, which is built from it.
    testsupport::PlatformServer server;
    ui::testing::ApplicationScope scope;
    ui::testing::Driver driver{scope};
    // Read while the fixture is constructed, thus before SetUp replaces the main bundle; read any
    // later, TearDown would restore the wrong one.
    std::filesystem::path previousMain = Bundle::main()->bundlePath();
    // The process id keeps test processes running at the same time from deleting each other's
    // strings.
    std::filesystem::path strings =
        std::filesystem::temp_directory_path() / ("ActionBarScreen-" + std::to_string(::getpid()));
    std::shared_ptr<ServerImageProvider> images;
    std::shared_ptr<TopPresenter> presenters = std::make_shared<TopPresenter>();
    std::shared_ptr<RecordScreen> screen;
    std::shared_ptr<ui::NavigationController> navigation;
};

// The record screen with the sheet dragged to full over it.
const char* const kSheetOpenAtFull = R"(Window 390x844
  NavigationController > top: RecordScreen "Acme Corporation"
    NavigationBar @0,47 390x44
    View
      NativeActionBarView [quorvane1:actionBar] @0,0 390x73 gestures(longPress handleLongPress:)
        ScrollView
          View @0,0 682.5x73
            NativeActionView [quorvane1:actionBar:Log a Call] @0,0 97.5x73
              ImageView
              Label "Log a Call"
              Button a11y "Log a Call"
            NativeActionView [quorvane1:actionBar:New Task] @97.5,0 97.5x73
              ImageView
              Label "New Task"
              Button a11y "New Task"
            NativeActionView [quorvane1:actionBar:Edit] @195,0 97.5x73
              ImageView
              Label "Edit"
              Button a11y "Edit"
            NativeActionView [quorvane1:actionBar:More] @292.5,0 97.5x73
              ImageView
              Label "More"
              Button a11y "More"
            NativeActionView [quorvane1:actionBar:Delete] @390,0 97.5x73
              ImageView
              Label "Delete"
              Button
            NativeActionView [quorvane1:actionBar:Share] @487.5,0 97.5x73
              ImageView
              Label "Share"
              Button
            NativeActionView [quorvane1:actionBar:Follow] @585,0 97.5x73
              ImageView
              Label "Follow"
              Button
        View @0,72.6667 390x0.333333 bg #AAAAAA
      Joystick @0,0 390x73 bg #00000000
        JoystickSlider alpha 0 bg #FFFFFF
          JoystickSliderBar bg #0070D2
            View @0,0 100x0 bg #16325C
    presents: MoreActionsViewController @0,168.8 390x844 mask path @0,0 390x844 gestures(pan onPan)
      TableView [quorvane1:actionBarHalfSheet:tableView] plain @0,51 390x793
        section
          MoreActionsTableViewCell [quorvane1:actionBarHalfsheet:cell:Log a Call]
            ImageView @12,8 32x32
            Label "Log a Call" @56,14 300x20
          MoreActionsTableViewCell [quorvane1:actionBarHalfsheet:cell:New Task]
            ImageView @12,8 32x32
            Label "New Task" @56,14 300x20
          MoreActionsTableViewCell [quorvane1:actionBarHalfsheet:cell:Edit]
            ImageView @12,8 32x32
            Label "Edit" @56,14 300x20
          MoreActionsTableViewCell [quorvane1:actionBarHalfsheet:cell:Clone]
            ImageView @12,8 32x32
            Label "Clone" @56,14 300x20
          MoreActionsTableViewCell [quorvane1:actionBarHalfsheet:cell:Delete]
            ImageView @12,8 32x32
            Label "Delete" @56,14 300x20
          MoreActionsTableViewCell [quorvane1:actionBarHalfsheet:cell:Share]
            ImageView @12,8 32x32
            Label "Share" @56,14 300x20
          MoreActionsTableViewCell [quorvane1:actionBarHalfsheet:cell:Follow]
            ImageView @12,8 32x32
            Label "Follow" @56,14 300x20
        View @0,339.5 390x0
      NativeActionBarHeaderView @0,0 390x51 bg #FAFAF9 a11y button "Close actions"
        View bg #D8DDE6
        Label "Actions"
        View bg #DDDBDA
      DrellickBackgroundView bg #00000066 a11y button "Showing full sheet actions. Close" gestures(tap backgroundViewTapped)
)";

// Makes one pick by each of three routes and checks the recorded names after each: a tap on the
// bar, a row of the sheet dragged to full, and a joystick press. The steps build on one another,
// since `picks` is never cleared.
TEST_F(ActionBarScreenTest, PicksByTapByTheMoreSheetAndByTheJoystick) {
    auto& bar = *screen->bar;
    // Icons arrive asynchronously, so each entry is polled until its image is there; the dump and
    // the taps come only afterwards.
    waitUntil(
        [&] {
            for (const auto& entry : bar.getActionViews()) {
                if (!entry->barImage()) return false;
            }
            return true;
        },
        "the bar's icons");
    EXPECT_TRUE(bar.getActionViews()[0]->imageView()->image());
    // The fourth slot shows More, although the fourth action is Clone; in the dump Clone appears
    // only as a row of the sheet.
    EXPECT_EQ(driver.find("quorvane1:actionBar:More").get(), bar.getActionViews()[3].get());

    driver.tap(*std::static_pointer_cast<NativeActionView>(driver.find("quorvane1:actionBar:New Task"))->coverButton());
    EXPECT_EQ(screen->picks, std::vector<std::string>{"action1.dev"});

    driver.tap(*bar.getActionViews()[3]->coverButton());
    driver.settle();
    ASSERT_TRUE(sheet());
    auto table = std::static_pointer_cast<ui::TableView>(driver.find("quorvane1:actionBarHalfSheet:tableView"));
    waitUntil(
        [&] {
            for (const auto& cell : table->visibleCells()) {
                auto row = std::dynamic_pointer_cast<MoreActionsTableViewCell>(cell);
                // Only visible rows are checked, and a cell of another type counts as not ready,
                // so it ends in the timeout message rather than a bad cast.
                if (!row || !row->iconImageView.lock()->image()) return false;
            }
            return true;
        },
        "the sheet's icons");
    // Seven rows of 48.5 make 339.5, and the 51-point header brings that to 390.5 before the
    // window's bottom inset is added. The sheet may take at most half of the 844-point container,
    // so at that cap its top lies at 422.
    EXPECT_DOUBLE_EQ(sheet()->view()->frame().origin.y, 844 * 0.5);

    // The drag starts inside the table, which doesn't scroll below full size, so the movement
    // raises the sheet instead of scrolling the rows.
    driver.pan(*table, {100, 100}).move({0, -200}, {0, -600}).move({0, -300}, {0, -600}).end();
    driver.settle();
    // At full the top sits at 844 * 0.2 = 168.8, the same y the dump gives for the presented
    // controller.
    EXPECT_DOUBLE_EQ(sheet()->view()->frame().origin.y, 844 * 0.2);
    // Compares the whole tree, so a change of a frame, a label or an identifier shows up here. The
    // figures agree with each other: the table is 844 - 51 = 793 high and its footer starts at 7 *
    // 48.5 = 339.5.
    EXPECT_EQ(driver.dump(), kSheetOpenAtFull);

    driver.tap(*driver.find("quorvane1:actionBarHalfsheet:cell:Share"));
    // Still one pick: the row's choice is reported only when the dismissal has ended, which the
    // settling below brings about.
    EXPECT_EQ(screen->picks.size(), 1u);
    driver.settle();
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(screen->picks.back(), "action5.dev");

    // Starts near the left end, in the first slot, and slides right to x = 130, which lies in the
    // second 97.5-point slot.
    auto press = driver.longPress(bar, {20, 36});
    press.move({60, 36}).move({100, 36}).move({130, 36});
    // Read while the press is still held; the pick it is compared with is checked after the
    // release.
    const int chosen = int(bar.getBubble()->frame().midX() / (390 / 4.5));
    press.end();
    driver.settle();
    // Fatal, so that back() below can't be mistaken for the joystick's pick when it is still the
    // sheet's "action5.dev".
    ASSERT_EQ(screen->picks.size(), 3u);
    EXPECT_EQ(screen->picks.back(), "action" + std::to_string(chosen) + ".dev");
    // Shows that the slide moved the choice off the first action; without it, a joystick stuck at
    // its start could pass the name check.
    EXPECT_GT(chosen, 0);
    EXPECT_TRUE(bar.getActionViews()[3]->isMore());
}

}  // namespace
}  // namespace yarrowel
