#include "Platform/UI/AccessibilityElement.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/StackView.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"

#include "Platform/UI/AlertController.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Transitioning.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using ::testing::HasSubstr;

// A list screen with a stack of labels, a button, a hidden banner and bar items on both sides.
class CasesController : public ViewController {
public:
    int refreshes = 0, additions = 0;

    void viewDidLoad() override {
        setTitle("Cases");
        view()->setBackgroundColor(Color::white());
        auto heading = make<Label>();
        heading->setText("Open cases");
        heading->accessibility().identifier = "row_title";
        auto due = make<Label>();
        due->setText("3 due\ntoday");
        due->setAlpha(0.6);
        auto rows = make<StackView>(std::vector<std::shared_ptr<View>>{heading, due});
        rows->axis = Axis::vertical;
        rows->accessibility().identifier = "rows";
        rows->setFrame({{16, 107}, {358, 200}});
        auto refresh = make<Button>(ButtonType::system);
        refresh->setTitle("Refresh");
        refresh->accessibility().identifier = "refresh";
        refresh->setFrame({{16, 700}, {358, 44}});
        refresh->addAction(
            ControlEvents::touchUpInside, [this](Control&, ControlEvents) { ++refreshes; }, "onRefresh");
        auto banner = make<View>();
        banner->accessibility().identifier = "banner";
        banner->setHidden(true);
        for (const auto& subview :
             {std::static_pointer_cast<View>(rows), std::static_pointer_cast<View>(refresh), banner}) {
            view()->addSubview(subview);
        }
        auto add = std::make_shared<BarButtonItem>("Add", BarButtonStyle::done, [this] { ++additions; });
        add->accessibilityIdentifier = "add_case";
        auto sync = std::make_shared<BarButtonItem>("Sync", BarButtonStyle::plain, [] {});
        sync->isEnabled = false;
        sync->tintColor = Color::rgb255(255, 59, 48);
        navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(SystemItem::close, [] {}));
        navigationItem().rightBarButtonItems = {add, sync};
    }
};

class DetailController : public ViewController {
public:
    void viewDidLoad() override {
        navigationItem().title = "Case 00001026";
        auto subject = make<Label>();
        subject->setText("Printer jammed");
        view()->addSubview(subject);
    }
};

class DumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        cases = make<CasesController>();
        navigation = make<NavigationController>(cases);
        scope.window()->setRootViewController(navigation);
        driver.settle();
    }

    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    std::shared_ptr<CasesController> cases;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(DumpTest, NavigationControllerWithBarAndLabelledViewsReadsAsTheScreen) {
    navigation->present(make<NavigationController>(make<DetailController>()), false);
    driver.settle();
    EXPECT_EQ(driver.dump(), R"(Window 390x844
  NavigationController > top: CasesController "Cases"
    NavigationBar @0,47 390x44
      left: BarButtonItem system close
      right: BarButtonItem [add_case] "Add" done
      right: BarButtonItem "Sync" disabled tint #FF3B30
    View bg #FFFFFF
      StackView [rows] @16,107 358x200
        Label [row_title] "Open cases"
        Label "3 due\ntoday" alpha 0.6
      Button [refresh] "Refresh" @16,700 358x44
      View [banner] hidden
    presents: NavigationController > top: DetailController "Case 00001026"
      NavigationBar @0,47 390x44
      View
        Label "Printer jammed"
)");
}

TEST_F(DumpTest, DriverFindsByIdentifierAndTapsWithoutDraining) {
    driver.tap(*driver.find("refresh"));
    driver.tap(*driver.findBarButton("add_case"));
    driver.tap(*driver.findBarButton("Sync"));  // disabled: nothing happens
    EXPECT_EQ(cases->refreshes, 1);
    EXPECT_EQ(cases->additions, 1);

    EXPECT_THAT([&] { driver.find("missing"); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("Button [refresh] \"Refresh\"")));
    EXPECT_THROW(driver.tap(*driver.find("banner")), std::logic_error);  // no control, and hidden

    navigation->push(make<DetailController>(), false);
    driver.back();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(scope.app().animations().running().empty());  // the pop's 0.35 s run on the clock
    driver.settle();
    EXPECT_TRUE(scope.app().animations().running().empty());
}

// A settings tab: a large title, a switch, a text view and an inset-grouped table with an image row.
class SettingsController : public ViewController, public TableViewDataSource {
public:
    void viewDidLoad() override {
        setTitle("Settings");
        auto logs = make<Switch>();
        logs->accessibility().identifier = "log_switch";
        logs->setOn(true);
        logs->setFrame({{16, 100}, {51, 31}});
        auto note = make<TextView>();
        note->setText("Sent on Monday");
        note->setFrame({{16, 140}, {358, 80}});
        table = make<TableView>(Rect{{0, 240}, {390, 100}}, TableStyle::insetGrouped);
        table->dataSource = std::static_pointer_cast<SettingsController>(shared_from_this());
        for (const auto& each :
             {std::shared_ptr<View>(logs), std::shared_ptr<View>(note), std::shared_ptr<View>(table)})
            view()->addSubview(each);
        table->reloadData();
    }
    int numberOfRows(TableView&, int) override { return 1; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) override {
        auto cell = make<TableViewCell>(CellStyle::standard, std::nullopt);
        cell->imageView()->setImage(Image::system("trash"));
        cell->textLabel()->setText("Clear caches");
        return cell;
    }

    std::shared_ptr<TableView> table;
};

// Adds a dimming overlay beside the presented view.
class OverlayPresentationController : public PresentationController {
public:
    using PresentationController::PresentationController;
    void presentationTransitionWillBegin() override {
        auto overlay = make<View>();
        overlay->accessibility().identifier = "close_overlay";
        overlay->setAlpha(0.5);
        containerView()->insertSubview(overlay, 0);
    }
};

class OverlayDelegate : public TransitioningDelegate {
public:
    std::shared_ptr<PresentationController> presentationController(std::shared_ptr<ViewController> presented,
                                                                   std::shared_ptr<ViewController> presenting,
                                                                   std::shared_ptr<ViewController>) override {
        return std::make_shared<OverlayPresentationController>(presented, presenting);
    }
};

TEST(TabAndPresentationDumpTest, TabsControlsOverlayAndAlertReadAsTheScreen) {
    testing::ApplicationScope scope;
    testing::Driver driver(scope);
    auto settings = make<SettingsController>();
    auto navigation = make<NavigationController>(settings);
    navigation->navigationBar().prefersLargeTitles = true;
    navigation->tabBarItem().title = "Settings";
    navigation->tabBarItem().accessibilityIdentifier = "tab_settings";
    auto drafts = make<ViewController>();
    drafts->tabBarItem().title = "Drafts";
    drafts->tabBarItem().badgeValue = "3";
    auto tabs = make<TabBarController>();
    tabs->tabBar().accessibility().identifier = "tab_bar";
    tabs->setViewControllers({navigation, drafts}, false);
    scope.window()->setRootViewController(tabs);
    driver.settle();

    auto menu = make<ViewController>();
    menu->setTitle("Menu");
    menu->setModalPresentationStyle(ModalPresentationStyle::custom);
    auto overlayDelegate = std::make_shared<OverlayDelegate>();
    menu->setTransitioningDelegate(overlayDelegate);
    tabs->present(menu, false);
    driver.settle();
    auto alert = make<AlertController>("Sign out?", "Drafts stay on this device.", AlertStyle::actionSheet);
    auto signOut = std::make_shared<AlertAction>("Sign Out", AlertActionStyle::destructive);
    alert->addAction(signOut);
    alert->addAction(std::make_shared<AlertAction>("Cancel", AlertActionStyle::cancel));
    alert->preferredAction = signOut;
    menu->present(alert, false);
    driver.settle();

    EXPECT_EQ(driver.dump(), R"(Window 390x844
  TabBarController
    NavigationController > top: SettingsController "Settings"
      NavigationBar @0,47 390x44
        large title
      View
        Switch [log_switch] on @16,100 51x31
        TextView "Sent on Monday" @16,140 358x80
        TableView insetGrouped @0,240 390x100
          section
            TableViewCell
              ImageView image trash
              Label "Clear caches"
    TabBar [tab_bar] @0,761 390x83
      item [tab_settings] "Settings" selected
      item "Drafts" badge "3"
    presents: ViewController "Menu"
      View [close_overlay] alpha 0.5
      presents: AlertController "Sign out?"
        actionSheet
        message "Drafts stay on this device."
        action "Sign Out" destructive preferred
        action "Cancel" cancel
)");
}

// A half sheet with rounded top corners over a dimmed background that taps and escapes close; a floating
// button with a shadow and a drawn ring; the screen reader's focus on a row of the sheet.
TEST(GraphicsDumpTest, ShapeLayersMasksShadowsGesturesAndAccessibilityReadAsTheScreen) {
    testing::ApplicationScope scope;
    testing::Driver driver{scope};
    auto background = make<View>();
    background->setFrame({{0, 0}, {390, 844}});
    background->accessibility().isElement = true;
    background->accessibility().traits = AccessibilityTraits::button;
    background->accessibility().label = "Close sheet";
    background->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
    background->gestureRecognizers().back()->addTarget([](GestureRecognizer&) {}, "backgroundViewTapped");
    auto sheet = make<View>();
    sheet->setFrame({{0, 422}, {390, 844}});
    auto corners = std::make_shared<ShapeLayer>();
    corners->path = Path::roundedRect(sheet->bounds(), RectCorners::topLeft | RectCorners::topRight, {10, 10});
    sheet->layer().setMask(corners);
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->addTarget([](GestureRecognizer&) {}, "onPan");
    pan->setEnabled(false);
    sheet->addGestureRecognizer(pan);
    auto drawer = std::make_shared<SwipeGestureRecognizer>();
    drawer->direction = SwipeGestureRecognizer::left | SwipeGestureRecognizer::down;
    sheet->addGestureRecognizer(drawer);
    auto row = make<View>();
    row->setFrame({{0, 60}, {390, 48}});
    sheet->addSubview(row);
    auto element = std::make_shared<AccessibilityElement>(row);
    element->properties.label = "Edit";
    element->properties.identifier = "row_edit";
    element->properties.traits = AccessibilityTraits::button;
    scope.app().accessibility().setFocusedElement(element);
    auto button = make<View>();
    button->setFrame({{150, 760}, {90, 45}});
    button->layer().setShadowColor(Color::black());
    button->layer().setShadowOpacity(0.1);
    button->layer().setShadowOffset({0, 2});
    button->layer().setShadowRadius(6);
    auto ring = std::make_shared<ShapeLayer>();
    ring->path = Path::ellipse({{0, 0}, {45, 45}});
    ring->fillColor.reset();
    ring->strokeColor = Color::rgb255(0, 112, 210);
    ring->lineWidth = 2;
    button->layer().addSublayer(ring);
    for (const auto& view : {background, sheet, button}) scope.window()->addSubview(view);

    EXPECT_EQ(driver.dump(), R"(Window 390x844
  View a11y button "Close sheet" gestures(tap backgroundViewTapped)
  View @0,422 390x844 mask path @0,0 390x844 gestures(pan onPan disabled, swipe left down)
    View @0,60 390x48
      AccessibilityElement [row_edit] button "Edit" focused
  View @150,760 90x45 shadow #000000 0.1 0,2 r6
    ShapeLayer path @0,0 45x45 stroke #0070D2 2
)");
}

}  // namespace
}  // namespace platform::ui
