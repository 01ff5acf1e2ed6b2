/*
 * Renders small element trees in a Host and checks what comes out: the modifiers on the elements,
 * the resolved fonts, the text dump and the animation reported by lastAnimation(). The animation
 * tests write state inside and outside withAnimation and compare which specification the host
 * reports afterwards. A write made after the first render takes effect once the main queue is
 * drained, so these tests drain before they look. The other tests hold no state and need one
 * render() per host.
 */
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/Transaction.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"

#include <gtest/gtest.h>

namespace platform::declarative::testing {
namespace {

using MemberTest = DeclarativeTest;

// A pulse: the opacity starts at 1 and moves to 0.2 in a repeating animation once it is on screen.
Element pulse() {
    return parent([](BuildContext& ctx) {
        auto opacity = ctx.state<double>("opacity", 1.0);
        // The handler runs after this builder has returned, so it holds its own copy of the state
        // reference.
        return text("pulse").accessibilityIdentifier("pulse").opacity(opacity.get()).onAppear([opacity] {
            withAnimation(AnimationSpec::easeInOut(1).repeatingForever(true), [&] { opacity.set(0.2); });
        });
    });
}

TEST_F(MemberTest, ChangesInsideWithAnimationTagTheRenderTheyCause) {
    Host host(pulse());
    Driver driver(host, clock);
    EXPECT_EQ(host.lastAnimation(), std::nullopt);

    host.render();  // the onAppear write starts a second pass of the same render

    // The first pass builds with 1.0; reading 0.2 here shows that the pass caused by onAppear has
    // finished too.
    EXPECT_EQ(driver.find("pulse").element().modifier<Opacity>()->value, 0.2);
    AnimationSpec expected = AnimationSpec::easeInOut(1);
    expected.repeatForever = true;
    expected.autoreverses = true;
    EXPECT_EQ(host.lastAnimation(), expected);
}

TEST_F(MemberTest, WritesOutsideWithAnimationLeaveTheLastAnimationAlone) {
    // Set by the builder, so it is empty until the builder has run; the test writes the state
    // through it from outside the tree.
    std::optional<StateRef<int>> counter;
    Host host(parent([&](BuildContext& ctx) {
        counter = ctx.state<int>("count", 0);
        return text(std::to_string(counter->get()));
    }));
    host.render();
    withAnimation(AnimationSpec::linear(0.5), [&] { counter->set(1); });
    dispatch::MainQueue::drain();
    EXPECT_EQ(host.lastAnimation(), AnimationSpec::linear(0.5));

    // This write has no animation of its own. It must not reset the value to nullopt, so
    // linear(0.5) is still reported.
    counter->set(2);
    dispatch::MainQueue::drain();
    EXPECT_EQ(host.lastAnimation(), AnimationSpec::linear(0.5));  // kept from the earlier render
}

TEST_F(MemberTest, ItalicAppliesToInheritedFontsWhereverItIsDeclared) {
    // The title sets its own font below the stack's italic. Resolving must combine the two:
    // semibold stays and italic is added.
    Host host(vstack({}, text("title").accessibilityIdentifier("title").font(ui::Font::system(20, ui::FontWeight::semibold)),
                     text("plain").accessibilityIdentifier("plain"))
                  .italic());
    // The control: a tree without italic() must resolve to an upright font.
    Host upright(text("upright").accessibilityIdentifier("upright").font(ui::Font::system(14)));
    host.render();
    upright.render();

    const ResolvedStyle title = Driver(host, clock).style(Driver(host, clock).find("title"));
    EXPECT_TRUE(title.font.isItalic());
    EXPECT_EQ(title.font.weight(), ui::FontWeight::semibold);
    EXPECT_TRUE(Driver(host, clock).style(Driver(host, clock).find("plain")).font.isItalic());
    EXPECT_FALSE(Driver(upright, clock).style(Driver(upright, clock).find("upright")).font.isItalic());
}

TEST_F(MemberTest, ShapeAndLayoutMembersAreKeptInOrderAndDumped) {
    const ui::Color green = ui::Color::rgb255(0x45, 0xC6, 0x5A);
    Host host(zstack(Alignment::center,
                     circle().stroke(StrokeStyle{ui::Color::black(), 4}).opacity(0.3),
                     circle()
                         .trim(0, 0.25)
                         .stroke(StrokeStyle{green, 4, LineCap::round, LineJoin::round})
                         .rotationEffect(-90))
                  .fixedSize(false, true)
                  .aspectRatio(std::nullopt, ContentMode::fit));
    host.render();

    // Children keep their declared order, so index 1 is the trimmed circle.
    const Element& arc = host.tree().children().at(1);
    EXPECT_EQ(arc.spec<ShapeSpec>().kind, ShapeKind::circle);
    EXPECT_EQ(arc.modifier<Trim>()->to, 0.25);
    // The dump below does not print the round cap, so it is checked on the modifier itself.
    EXPECT_EQ(arc.modifier<Stroke>()->style.cap, LineCap::round);
    EXPECT_EQ(arc.modifier<Rotation>()->degrees, -90);
    const FixedSize* fixed = host.tree().modifier<FixedSize>();
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(fixed->horizontal);
    EXPECT_TRUE(fixed->vertical);

    // Modifiers print in the order they were declared, and fixedSize(false, true) shows its
    // vertical axis alone, as "fixed(v)".
    EXPECT_EQ(dump(host),
              "ZStack fixed(v) fit\n"
              "  Circle stroke #000000 4 opacity 0.3\n"
              "  Circle trim(0, 0.25) stroke #45C65A 4 rotate -90\n");
}

}  // namespace
}  // namespace platform::declarative::testing
