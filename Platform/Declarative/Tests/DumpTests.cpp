/*
 * Builds element trees, renders them through a Host and compares the text that dump() returns with
 * an expected listing. The first test covers components, layout, modifiers and the dump's options;
 * the second covers navigation, forms, lists and geometry readers, with a Driver that settles the
 * host and taps a link. The long literals are compared whole, indentation and final line break
 * included, so a change to the dump's format has to be carried into them.
 */
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/Controls.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/Effects.h"
#include "Platform/Declarative/GeometryReader.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

namespace platform::declarative::testing {
namespace {

// The dump prints colours as hex, so these constants are tied to the expected text: 0x18, 0x18,
// 0x18 must show up there as #181818.
const ui::Color kNearBlack = ui::Color::rgb255(0x18, 0x18, 0x18);
const ui::Color kDivider = ui::Color::rgb255(0xDD, 0xDB, 0xDA);
const ui::Color kBrand = ui::Color::rgb255(0x01, 0x76, 0xD3);

// Its body is a single element, so the dump joins both on one line as "Title > Text" instead of
// indenting the Text below.
class Title final : public Component {
public:
    explicit Title(std::string text) : text_(std::move(text)) {}
    Element body(BuildContext&) const override {
        return text(text_)
            .font(ui::Font::system(24, ui::FontWeight::bold))
            .foregroundColor(kNearBlack)
            .frame({.maxWidth = FrameSpec::infinity, .alignment = Alignment::leading});
    }

private:
    std::string text_;
};

// The body is a stack with children: the component shares its line with the VStack, and the
// children start one level deeper.
class Card final : public Component {
public:
    Element body(BuildContext&) const override {
        return vstack({Alignment::center, 0}, text("Summary").font(ui::Font::system(18, ui::FontWeight::semibold)),
                      button([] {}, hstack({}, image(ui::Image::system("chevron")).frame({.width = 20, .height = 20}),
                                           text("Open").font(ui::Font::system(16, ui::FontWeight::semibold)))
                                        .padding(ui::Edges::vertical, 12)
                                        .foregroundColor(kBrand))
                          .accessibilityIdentifier("button")
                          .buttonStyle(BuiltinButtonStyle::plain))
            .background(ui::Color::white())
            .clipShape(roundedRectangle(8, CornerStyle::continuous))
            .accessibilityIdentifier("card_summary");
    }
};

// Builds to nothing, and the dump then leaves out the component too: no line stands between Card's
// subtree and "left" in the expected text.
class Nothing final : public Component {
public:
    Element body(BuildContext&) const override { return empty(); }
};

TEST_F(DeclarativeTest, TheDumpReadsAsTheScreen) {
    // The group gets no line of its own either; its text, spacer and button are listed as direct
    // children of the VStack.
    Host host(scrollView({}, vstack({Alignment::leading, 16}, component<Title>("Good morning"),
                                    divider().background(kDivider).frame({.height = 0.5}), component<Card>(),
                                    component<Nothing>(), group(text("left"), spacer(), button("Retry", [] {})))
                                 .padding(16))
                  .accessibilityIdentifier("UVMContainer")
                  .background(ui::Color::white(), ui::Edges::all));
    // Mounts the tree for the dumps below. No Driver is needed, because nothing is tapped or
    // written in this test.
    host.render();

    // Card's button prints the title "Open" although its label is an HStack, and that label is
    // then listed below it. A label that is plain text, as in "Retry", gets no child line. The
    // clip rr8c stands for the rounded rectangle of radius 8 with continuous corners.
    EXPECT_EQ(dump(host), R"(ScrollView [UVMContainer] bg #FFFFFF
  VStack(leading, 16) pad(16)
    Title > Text "Good morning" 24 bold #181818 frame(maxW inf, leading)
    Divider bg #DDDBDA frame(h0.5)
    Card > VStack(center, 0) [card_summary] bg #FFFFFF clip(rr8c)
      Text "Summary" 18 semibold
      Button [button] "Open" style plain
        HStack pad(v12) #0176D3
          Image "chevron" frame(w20, h20)
          Text "Open" 16 semibold
    Text "left"
    Spacer
    Button "Retry"
)");

    // Without modifiers the padding, frames, clip and button style go, while identifiers, fonts,
    // text colours and plain colour backgrounds stay. The last argument is the starting depth: 1
    // shifts each line right by two spaces.
    EXPECT_EQ(dump(host, {.modifiers = false}, 1), R"(  ScrollView [UVMContainer] bg #FFFFFF
    VStack(leading, 16)
      Title > Text "Good morning" 24 bold #181818
      Divider bg #DDDBDA
      Card > VStack(center, 0) [card_summary] bg #FFFFFF
        Text "Summary" 18 semibold
        Button [button] "Open"
          HStack #0176D3
            Image "chevron"
            Text "Open" 16 semibold
      Text "left"
      Spacer
      Button "Retry"
)");

    // The identity path comes last on a line, after the modifiers. Only the Title line is looked
    // for, so the paths of the other elements can change without breaking this check.
    const std::string withIdentities = dump(host, {.identities = true});
    EXPECT_NE(
        withIdentities.find("Title > Text \"Good morning\" 24 bold #181818 frame(maxW inf, leading) <0/0/0:Title/0>"),
        std::string::npos)
        << withIdentities;
}

// The console's screens in short: a pushed screen over its root, a form, an outline list and the controls.
TEST_F(DeclarativeTest, TheDumpShowsNavigationListsControlsAndGeometry) {
    const ui::Color green = ui::Color::rgb255(0x3C, 0x89, 0x50);
    Host host(navigationStack(
        vstack({},
               navigationLink(
                   text("Logs"),
                   [green] {
                       // The pushed screen pairs variants the dump must tell apart: a section with
                       // header and footer and one with neither, a progress view with a value and
                       // one without.
                       return form(section(text("Settings"),
                                           {toggle(text("Log Collection"), Binding<bool>::constant(true)),
                                            picker<std::string>("Level", Binding<std::string>::constant("info"),
                                                                {{"info", text("Info")}, {"error", text("Error")}}),
                                            progressView(0.5), progressView()},
                                           text("Applies at the next start")),
                                   section(std::nullopt,
                                           {text("v1.2").padding(5).background(linearGradient(
                                                {ui::Color::system(ui::SystemColor::green), green},
                                                ui::UnitPoint::topLeading(), ui::UnitPoint::bottomTrailing())),
                                            text("en").badge(3).shadow(ui::Color::black(), 1).zIndex(1)}))
                           .listStyle(ListStyle::insetGrouped)
                           .navigationTitle("Logs", TitleDisplayMode::inlineMode)
                           .toolbar({ToolbarItem{ToolbarItem::Placement::primaryAction,
                                                 menu(text("Actions"), {button("Copy", {})})}});
                   })
                   .accessibilityIdentifier("logs"),
               list(disclosureGroup(text("boot"), {text("download")}, true), disclosureGroup(text("idle"), {text("x")}))
                   .listStyle(ListStyle::plain)
                   .defaultMinListRowHeight(52),
               lazyHStack({}, text("row")
                                  .listRowSeparator(Visibility::hidden)
                                  .listRowInsets(ui::EdgeInsets{})
                                  .contextMenu({button("Copy", {})})),
               geometryReader([](const GeometryProxy&) { return text("inside"); }))
            .navigationTitle("Console", TitleDisplayMode::large)));
    Driver driver(host, clock);
    driver.settle();
    // The stack prints no depth while only its root shows. The group made with true lists its
    // content, whereas the collapsed "idle" lists just its label, so "x" is absent.
    EXPECT_EQ(dump(host), R"(NavigationStack
  VStack title "Console" large
    Link [logs] "Logs"
    List list plain minRowH 52
      DisclosureGroup expanded
        Text "boot"
        Text "download"
      DisclosureGroup
        Text "idle"
    LazyHStack
      Text "row" rowSeparator hidden rowInsets(0) contextMenu(Button "Copy")
    GeometryReader
      Text "inside"
)");

    // The tap pushes the form and renders at once, so the dump can follow without another settle.
    driver.tap(driver.find("logs"));
    // At depth 2 the pushed form is listed and the root is not. Titles and badges survive the
    // missing modifiers, but the gradient background, shadow, list style and toolbar do not.
    EXPECT_EQ(dump(host, {.modifiers = false}), R"(NavigationStack depth 2
  Form title "Logs" inline
    Section
      header: Text "Settings"
      Toggle "Log Collection" on
      Picker "Level" = info
        Text "Info"
        Text "Error"
      ProgressView 0.5
      ProgressView
      footer: Text "Applies at the next start"
    Section
      Text "v1.2"
      Text "en" badge 3
)");
    // These checks go back to the full dump for what the short one dropped. The unit points print
    // as coordinates: topLeading is 0,0 and bottomTrailing is 1,1.
    EXPECT_NE(dump(host).find("Text \"v1.2\" pad(5) bg(LinearGradient(#34C759 #3C8950, 0,0 -> 1,1))"),
              std::string::npos)
        << dump(host);
    EXPECT_NE(dump(host).find("Text \"en\" badge 3 shadow #000000 r1 z 1"), std::string::npos) << dump(host);
    EXPECT_NE(dump(host).find("Form list insetGrouped title \"Logs\" inline toolbar(Menu \"Actions\")"),
              std::string::npos)
        << dump(host);
}

}  // namespace
}  // namespace platform::declarative::testing
