#include "Platform/UI/Application.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/StackView.h"
#include "Platform/UI/Testing/ApplicationScope.h"
#include "Platform/UI/Testing/Driver.h"
#include "Platform/UI/Window.h"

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

}  // namespace
}  // namespace platform::ui
