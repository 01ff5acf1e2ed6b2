// The runner's driver reaches every control a person could press or type into, by identifier, label or
// text, on a small window built like the app's screens.
#include "TestSupport/HostRunner/WindowScreens.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Declarative/Representable.h"
#include "Platform/Declarative/ScreenDriver.h"
#include "Platform/Declarative/State.h"
#include "Platform/Declarative/TextField.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/ModalPresentationStyle.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;

using Pressed = std::shared_ptr<std::vector<std::string>>;

// The getter hands out a copy of the string and the setter overwrites it. Both closures share
// ownership of it, so a test can read what was typed through its own pointer, and the string lives
// as long as the binding does.
d::Binding<std::string> stored(const std::shared_ptr<std::string>& value) {
    return d::Binding<std::string>([value] { return *value; }, [value](std::string text) { *value = std::move(text); });
}

// An action bar entry as the record page builds it: an icon, a label and a button over both, labelled.
std::shared_ptr<ui::View> actionEntry(const std::string& title, Pressed pressed) {
    auto entry = ui::make<ui::View>(ui::Rect{{0, 0}, {100, 73}});
    // The identifier sits on the plain container, not on the button, so a tap on "actionBar:Plan
    // Visit" has to find the button inside it.
    entry->accessibility().identifier = "actionBar:" + title;
    auto label = ui::make<ui::Label>(ui::Rect{{0, 40}, {100, 20}});
    label->setText(title);
    auto cover = ui::make<ui::Button>();
    cover->setFrame({{0, 0}, {100, 73}});
    // The button carries the same name as the label's text, so "Log a Call" matches two views.
    // Only the button has an action.
    cover->accessibility().label = title;
    cover->addAction(ui::ControlEvents::touchUpInside, [pressed, title](ui::Control&, ui::ControlEvents) {
        pressed->push_back(title);
    });
    // The label goes in before the button, which covers the whole entry and so must lie on top of
    // it.
    entry->addSubview(label);
    entry->addSubview(cover);
    return entry;
}

// Puts plain views inside the declarative tree, so that taps must also find controls the
// declarative builders did not make. Both entries report to the one shared list.
class ActionBar final : public d::ViewRepresentable {
public:
    explicit ActionBar(Pressed pressed) : pressed_(std::move(pressed)) {}
    std::shared_ptr<ui::View> makeView(d::RepresentableContext&) override {
        auto bar = ui::make<ui::View>(ui::Rect{{0, 0}, {390, 73}});
        auto second = actionEntry("Plan Visit", pressed_);
        // actionEntry places every entry at x = 0; without this shift the second would cover the
        // first. The entries then span 0 to 100 and 100 to 200 of the bar's 390.
        second->setFrame({{100, 0}, {100, 73}});
        bar->addSubview(actionEntry("Log a Call", pressed_));
        bar->addSubview(second);
        return bar;
    }

private:
    Pressed pressed_;
};

// The profile menu's rows: a table whose cells carry their label and an identifier.
class Options final : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    Options(Pressed pressed, std::vector<std::string> labels) : pressed_(std::move(pressed)), labels_(std::move(labels)) {}
    int numberOfRows(ui::TableView&, int) override { return int(labels_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath path) override {
        // Made without a reuse identifier: each call builds a new cell, so its identifier and
        // label are set once and never carried over from another row.
        auto cell = ui::make<ui::TableViewCell>(ui::CellStyle::standard, std::nullopt);
        cell->accessibility().identifier = "profileMenuCell_" + labels_[size_t(path.row)];
        auto label = ui::make<ui::Label>(ui::Rect{{52, 12}, {200, 24}});
        label->setText(labels_[size_t(path.row)]);
        cell->contentView()->addSubview(label);
        return cell;
    }
    // Records the row's label, not the cell's identifier: a tap on "profileMenuCell_Help" shows up
    // as "Help". The path must come from a row below numberOfRows, as the index is not checked.
    void didSelectRow(ui::TableView&, ui::IndexPath path) override { pressed_->push_back(labels_[size_t(path.row)]); }

private:
    Pressed pressed_;
    std::vector<std::string> labels_;
};

// The screen that most tests here drive. Every control's action pushes its own word onto
// `pressed`, and typed text lands in `phone`, `search` or `note`, so a test acts through `screens`
// and then compares those.
struct Window {
    // Declared first, so it is built before the members and the constructor body that need its
    // window, and destroyed after all of them.
    ui::testing::ApplicationScope scope;
    Pressed pressed = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::string> phone = std::make_shared<std::string>();
    std::shared_ptr<std::string> search = std::make_shared<std::string>();
    std::shared_ptr<ui::NavigationController> navigation;
    // Kept as a member because no binding mirrors its text: tests read it from the view itself.
    std::shared_ptr<ui::TextView> note;
    std::unique_ptr<WindowScreens> screens;

    // A record screen: a declarative button and field, a searchable list, the action bar, a toolbar item
    // mirrored into the bar and a bar button of the controller's own.
    Window() {
        // The closures below copy the `pressed` pointer in their captures instead of capturing
        // `this`, so they stay valid however long the views that hold them live.
        d::ToolbarItem create;
        create.placement = d::ToolbarItem::Placement::navigationBarTrailing;
        create.content = d::button([pressed = pressed] { pressed->push_back("create"); }, d::image(ui::Image::system("plus")))
                             .accessibilityIdentifier("create")
                             .accessibilityLabel("Create Record");
        d::Element tree =
            d::vstack({.spacing = 0.0},
                      d::button("Sync now", [pressed = pressed] { pressed->push_back("sync"); }).accessibilityIdentifier("sync"),
                      d::textField("Phone", stored(phone)).accessibilityIdentifier("phone"),
                      d::representable(std::make_shared<ActionBar>(pressed)).frame({.height = 73}),
                      d::list(d::text("Account 7")).searchable(stored(search), d::SearchPlacement::navigationBarDrawerAlways,
                                                             "Search offline records"))
                .toolbar({create});
        auto page = ui::make<d::HostingController>(std::move(tree));
        page->navigationItem().leftBarButtonItems.push_back(std::make_shared<ui::BarButtonItem>(
            ui::Image::system("person"), ui::BarButtonStyle::plain, [pressed = pressed] { pressed->push_back("profile"); }));
        // Must follow the push_back above: back() is the item just added. The item has an image
        // and no title, so this identifier is the name the tests use for it.
        page->navigationItem().leftBarButtonItems.back()->accessibilityIdentifier = "userProfilePhoto";
        navigation = ui::make<ui::NavigationController>(page);
        scope.window()->setRootViewController(navigation);
        // Added straight to the page's view, outside the declarative tree, so that typing is also
        // tried on a view no declarative element describes.
        note = ui::make<ui::TextView>();
        note->setFrame({{0, 700}, {390, 80}});
        note->accessibility().identifier = "feedback_text";
        page->view()->addSubview(note);
        // The tree is settled before the driver is made, so a test can tap or type as soon as the
        // constructor returns.
        d::ScreenDriver(scope).settle();
        screens = std::make_unique<WindowScreens>(scope.window());
    }

    // Call it after a tap whose effect on the screen matters, or after presenting something,
    // before looking at the result.
    void settle() { d::ScreenDriver(scope).settle(); }
};

TEST(ScreenTargetsTest, ATapReachesEveryKindOfControlByIdentifierLabelOrText) {
    const struct {
        const char* target;
        const char* pressed;
    } cases[] = {
        {"sync", "sync"},                    // a declarative button by identifier
        {"\"Sync now\"", "sync"},            // by its text
        {"create", "create"},                // a toolbar item mirrored into the bar
        {"\"Create Record\"", "create"},     // by its accessibility label
        {"userProfilePhoto", "profile"},     // a bar button item of the controller's own
        {"\"Log a Call\"", "Log a Call"},    // an action bar entry: the button over its label
        {"Log a Call", "Log a Call"},        // a label without quotes
        {"actionBar:Plan Visit", "Plan Visit"},  // the entry's view: the button inside it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // A new window for each case, so `pressed` starts empty and holds this tap's result alone.
        Window window;
        window.screens->tap(c.target);
        window.settle();
        // Compares the whole list, so a tap that fires twice, or sets off a second control as
        // well, fails just as one that does nothing.
        EXPECT_EQ(*window.pressed, std::vector<std::string>{c.pressed});
    }
}

TEST(ScreenTargetsTest, ATapReachesTheRowsOfAPresentedMenuAndItsOverlay) {
    Window window;
    // Held by this local until the test ends, so the table's data source and delegate outlive the
    // taps whatever the table itself holds.
    auto options = std::make_shared<Options>(window.pressed, std::vector<std::string>{"Help", "Settings"});
    auto menu = ui::make<ui::ViewController>();
    auto table = ui::make<ui::TableView>(ui::Rect{{0, 0}, {331, 600}}, ui::TableStyle::insetGrouped);
    table->dataSource = options;
    table->tableDelegate = options;
    table->reloadData();
    menu->view()->addSubview(table);
    // Covers the strip the table leaves free: 331 + 59 = 390, the full width. It is a plain view
    // with a gesture recognizer and no button, so the tap has to reach the recognizer.
    auto overlay = ui::make<ui::View>(ui::Rect{{331, 0}, {59, 844}});
    overlay->accessibility().label = "Close";
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget([pressed = window.pressed](ui::GestureRecognizer&) { pressed->push_back("close"); }, "selectOverlay");
    overlay->addGestureRecognizer(tap);
    menu->view()->addSubview(overlay);
    menu->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    window.navigation->present(menu, false);
    window.settle();

    // The first target is a label inside a cell and the second is a cell's identifier; both must
    // end in didSelectRow, for rows 1 and 0. The third is the overlay's accessibility label, and
    // its recognizer records the lower-case "close".
    for (const char* target : {"\"Settings\"", "profileMenuCell_Help", "\"Close\""}) window.screens->tap(target);
    EXPECT_EQ(*window.pressed, (std::vector<std::string>{"Settings", "Help", "close"}));
    EXPECT_THROW(window.screens->tap("sync"), std::runtime_error) << "the screen under a full-screen menu is out of reach";
}

TEST(ScreenTargetsTest, AFailedTapNamesTheNearestCandidatesInAFewLines) {
    Window window;
    try {
        window.screens->tap("\"Log a Cal\"");
        FAIL() << "a name that matches nothing fails";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("nothing to tap is named \"Log a Cal\""), std::string::npos) << message;
        // Lines are newlines plus one. With the opening line taken off, a limit of 7 leaves room
        // for six lines of candidates.
        const auto lines = std::count(message.begin(), message.end(), '\n') + 1;
        EXPECT_LE(lines, 7) << message;
        // The searches below start at the first line break, so they look only at the candidates
        // and not at the opening line, which repeats the name asked for.
        const auto nearest = message.find('\n');
        ASSERT_NE(nearest, std::string::npos) << message;
        EXPECT_NE(message.find("\"Log a Call\"", nearest), std::string::npos) << "the closest name comes first: " << message;
        // Checks the order of the candidates. A message that leaves "Sync now" out passes too,
        // because find then returns npos, the largest value of its type.
        EXPECT_LT(message.find("Log a Call", nearest), message.find("Sync now", nearest)) << message;
    }
    // A near match is only suggested, never pressed.
    EXPECT_TRUE(window.pressed->empty());
}

// A bar button with neither a title nor a label cannot be named: it is no candidate.
TEST(ScreenTargetsTest, AFailedTapOffersNoUnnamedCandidate) {
    ui::testing::ApplicationScope scope;
    auto page = ui::make<d::HostingController>(d::button("Save", [] {}));
    page->navigationItem().rightBarButtonItems.push_back(
        std::make_shared<ui::BarButtonItem>(ui::Image::system("list.bullet"), ui::BarButtonStyle::plain, [] {}));
    scope.window()->setRootViewController(ui::make<ui::NavigationController>(page));
    d::ScreenDriver(scope).settle();
    WindowScreens screens(scope.window());
    try {
        screens.tap("Sav");
        FAIL() << "a name that matches nothing fails";
    } catch (const std::runtime_error& error) {
        // The whole message is compared, so one more candidate line, such as an entry for the
        // nameless bar button, would fail. The target appears as it was given, here without
        // quotes.
        EXPECT_EQ(std::string(error.what()), "nothing to tap is named Sav; nearest:\n  button \"Save\"");
    }
}

// A long list builds the rows of its window only: a row further down is reached by scrolling to it, and
// a name no row has still fails, the list back where it was.
TEST(ScreenTargetsTest, ATapScrollsALongListToARowNotBuiltYet) {
    ui::testing::ApplicationScope scope;
    Pressed pressed = std::make_shared<std::vector<std::string>>();
    // Rows run from "Account 0" to "Account 499": 420 exists but lies far down, while 9999, used
    // at the end, does not exist.
    auto page = ui::make<d::HostingController>(d::list(d::forEachIndex(500, [pressed](size_t index) {
        const std::string title = "Account " + std::to_string(index);
        return d::button(title, [pressed, title] { pressed->push_back(title); });
    })));
    scope.window()->setRootViewController(ui::make<ui::NavigationController>(page));
    d::ScreenDriver(scope).settle();
    WindowScreens screens(scope.window());
    // Stops the test if the row is already built, since the tap would then succeed without any
    // scrolling and prove nothing.
    ASSERT_EQ(screens.dump().find("\"Account 420\""), std::string::npos) << "not built";

    screens.tap("\"Account 420\"");
    EXPECT_EQ(*pressed, (std::vector<std::string>{"Account 420"}));
    EXPECT_THROW(screens.tap("\"Account 9999\""), std::runtime_error);
}

TEST(ScreenTargetsTest, TypingReachesDeclarativeFieldsBothSearchFieldsAndTextViews) {
    Window window;
    window.screens->type("phone", "555");
    // Typing adds to what the field holds: "555" and then "-0100" give "555-0100". The placeholder
    // must still name the field once it has text in it.
    window.screens->type("\"Phone\"", "-0100");
    EXPECT_EQ(*window.phone, "555-0100") << "a text field by identifier, then by its placeholder";
    window.screens->type("\"Search offline records\"", "Acme");
    EXPECT_EQ(*window.search, "Acme") << "a list's search field by its prompt";
    window.screens->type("feedback_text", "Works offline");
    EXPECT_EQ(window.note->text(), "Works offline") << "an imperative text view";
    // Typing in place of what each holds.
    window.screens->type("phone", "0199", Typing::replace);
    // The two escaped bytes are the UTF-8 form of one letter, e with a diaeresis, so this also
    // checks that text beyond ASCII arrives whole.
    window.screens->type("\"Search offline records\"", "Zo\xc3\xab", Typing::replace);
    window.screens->type("feedback_text", "Later", Typing::replace);
    EXPECT_EQ(*window.phone, "0199");
    EXPECT_EQ(*window.search, "Zo\xc3\xab");
    EXPECT_EQ(window.note->text(), "Later");

    // The object types' search field: a scroll view's, inside a navigation stack of its own.
    ui::testing::ApplicationScope scope;
    auto types = std::make_shared<std::string>();
    auto page = ui::make<d::HostingController>(d::navigationStack(
        d::scrollView({}, d::text("Accounts")).searchable(stored(types), d::SearchPlacement::automatic, "Search object types")
            .navigationTitle("Object Types")));
    scope.window()->setRootViewController(ui::make<ui::NavigationController>(page));
    d::ScreenDriver(scope).settle();
    WindowScreens screens(scope.window());
    // The target is neither an identifier set here nor the full prompt, "Search object types", yet
    // it must reach the field.
    screens.type("search", "Gad");
    EXPECT_EQ(*types, "Gad");
    try {
        screens.type("\"Search records\"", "x");
        FAIL() << "no field has that name";
    } catch (const std::runtime_error& error) {
        // The error has to offer the field that does exist, with its kind in front of its quoted
        // prompt.
        EXPECT_NE(std::string(error.what()).find("search field \"Search object types\""), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace testsupport
