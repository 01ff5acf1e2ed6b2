#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/Dump.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Image.h"

#include <gtest/gtest.h>

namespace platform::declarative::testing {
namespace {

const ui::Color kNearBlack = ui::Color::rgb255(0x18, 0x18, 0x18);
const ui::Color kDivider = ui::Color::rgb255(0xDD, 0xDB, 0xDA);
const ui::Color kBrand = ui::Color::rgb255(0x01, 0x76, 0xD3);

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

class Nothing final : public Component {
public:
    Element body(BuildContext&) const override { return empty(); }
};

TEST_F(DeclarativeTest, TheDumpReadsAsTheScreen) {
    Host host(scrollView({}, vstack({Alignment::leading, 16}, component<Title>("Good morning"),
                                    divider().background(kDivider).frame({.height = 0.5}), component<Card>(),
                                    component<Nothing>(), group(text("left"), spacer(), button("Retry", [] {})))
                                 .padding(16))
                  .accessibilityIdentifier("UVMContainer")
                  .background(ui::Color::white(), ui::Edges::all));
    host.render();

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

    const std::string withIdentities = dump(host, {.identities = true});
    EXPECT_NE(
        withIdentities.find("Title > Text \"Good morning\" 24 bold #181818 frame(maxW inf, leading) <0/0/0:Title/0>"),
        std::string::npos)
        << withIdentities;
}

}  // namespace
}  // namespace platform::declarative::testing
