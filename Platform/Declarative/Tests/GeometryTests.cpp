/*
 * Checks how values travel up the tree through preference keys and how geometry readers get their
 * size. Elements report values, the key's reduce joins them in tree order, and onPreferenceChange
 * delivers the result when it differs from the last one. No real layout is measured: the Driver
 * sets sizes by hand, and a reader without one falls back to its frame. One test feeds the
 * delivered size back into state, so a change there leads to a further build.
 */
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/GeometryReader.h"
#include "Platform/Declarative/PreferenceKey.h"

#include <gtest/gtest.h>

#include <optional>

namespace platform::declarative::testing {
namespace {

using GeometryTest = DeclarativeTest;

// Collects reported names, so the order of reduction shows.
struct NamesKey {
    using Value = std::vector<std::string>;
    static Value defaultValue() { return {}; }
    // Appending keeps every name and its place, so a wrong order or a double report shows in the
    // joined text.
    static void reduce(Value& accumulated, const Value& next) {
        accumulated.insert(accumulated.end(), next.begin(), next.end());
    }
};

// The record page's drawer rows: widths add, heights add with 5 points between rows.
struct SizeKey {
    using Value = ui::Size;
    static Value defaultValue() { return {}; }
    // The 5 is added once per reduction, so n values give n - 1 gaps. Heights 20 and 40 give 20 +
    // 40 + 5 = 65; folding in the default value first would add a gap too many and give 70.
    static void reduce(Value& accumulated, const Value& next) {
        accumulated = {accumulated.width + next.width, accumulated.height + next.height + 5};
    }
};

TEST_F(GeometryTest, PreferencesAreReducedInTreeOrderAndDeliveredOnlyWhenTheyChange) {
    Log log = makeLog();
    std::optional<StateRef<std::vector<std::string>>> rows;
    std::optional<StateRef<int>> generation;
    Host host(parent([&](BuildContext& ctx) {
        rows = ctx.state<std::vector<std::string>>("rows", {"a", "b"});
        generation = ctx.state<int>("generation", 0);
        std::vector<Element> children;
        for (const std::string& row : rows->get()) {
            // Both the text and the stack around it report, which shows that a child's value comes
            // before its parent's: "a.text" and then "a".
            children.push_back(vstack({}, text(row).preference<NamesKey>({row + ".text"})).preference<NamesKey>({row}));
        }
        return vstack({}, children)
            .preference<NamesKey>({"outside"})
            .onPreferenceChange<NamesKey>([log](const std::vector<std::string>& names) {
                std::string joined;
                for (const std::string& name : names) {
                    joined += (joined.empty() ? "" : " ") + name;
                }
                log->push_back(joined);
            });
    }));
    Driver driver(host, clock);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> log;
    };
    // The second step builds again with equal names and must deliver nothing, hence its empty log.
    // "outside" comes last because it is set on the stack that holds the rows.
    const Step steps[] = {
        {"first render", [] {}, {"a.text a b.text b outside"}},
        {"a rebuild with the same values", [&] { generation->set(1); }, {}},
        {"a row less", [&] { rows->set({"b"}); }, {"b.text b outside"}},
    };
    for (const Step& step : steps) {
        log->clear();
        step.act();
        driver.settle();
        EXPECT_EQ(*log, step.log) << step.what;
    }
}

TEST_F(GeometryTest, RowsReportTheirMeasuredSizesThroughReadersInTheirBackgrounds) {
    std::vector<ui::Size> delivered;
    std::optional<StateRef<ui::Size>> content;
    Host host(parent([&](BuildContext& ctx) {
        content = ctx.state<ui::Size>("content", ui::Size{});
        auto row = [](const std::string& message) {
            // The reader sits in the row's background, so the size set on the row by its
            // identifier is the size the proxy reports.
            return hstack({}, text(message))
                .accessibilityIdentifier(message)
                .background(geometryReader([](const GeometryProxy& proxy) {
                    return rectangle().fill(ui::Color::clear()).preference<SizeKey>(proxy.size);
                }));
        };
        return vstack({}, row("A"), row("B"),
                      text(std::to_string(int(content->get().height))).accessibilityIdentifier("height"))
            .onPreferenceChange<SizeKey>([&delivered, ref = *content](const ui::Size& size) {
                delivered.push_back(size);
                ref.set(size);
            });
    }));
    Driver driver(host, clock);
    driver.settle();
    EXPECT_EQ(delivered, (std::vector<ui::Size>{{0, 5}}));  // two unmeasured rows: 0 and 0, 5 between

    driver.setMeasuredSize(driver.find("A"), {100, 20});
    driver.setMeasuredSize(driver.find("B"), {100, 40});
    driver.settle();

    // Only the last delivery is checked, so the test does not depend on how many sizes arrive
    // while the rows are measured one after the other.
    EXPECT_EQ(delivered.back(), (ui::Size{200, 65}));
    EXPECT_EQ(driver.text(driver.find("height")), "65");
}

TEST_F(GeometryTest, AReaderGetsItsMeasuredSizeElseItsFrameAndTheSafeArea) {
    Environment environment;
    // The third inset is the bottom one, so 34 is what the reader must report in both checks.
    environment.safeAreaInsets = ui::EdgeInsets{47, 0, 34, 0};
    Host host(geometryReader([](const GeometryProxy& proxy) {
                  return text(std::to_string(int(proxy.size.width)) + "x" + std::to_string(int(proxy.size.height)) +
                              " bottom " + std::to_string(int(proxy.safeAreaInsets.bottom)));
              })
                  .accessibilityIdentifier("reader")
                  .frame({.width = 390, .height = 200}),
              environment);
    Driver driver(host, clock);
    driver.settle();
    // Nothing has been measured yet, so the reader takes 390x200 from its frame.
    EXPECT_EQ(driver.text(driver.find("reader")), "390x200 bottom 34");

    // The measured size wins over the frame, and it is visible without a settle in between. The
    // safe area stays as it was.
    driver.setMeasuredSize(driver.find("reader"), {320, 480});
    EXPECT_EQ(driver.text(driver.find("reader")), "320x480 bottom 34");
}

}  // namespace
}  // namespace platform::declarative::testing
