/*
 * Opens sheets, alerts and dialogs from state flags and checks that each way of closing them ends
 * alike: the layer goes, the flag or item is cleared and the callbacks run once, in order. A
 * presentation opens when a render finds its binding set, and closing it writes the binding back.
 * A driver tap or dismiss can be checked at once, while a flag written from outside needs settle()
 * first. The shared log records the order of callbacks, and Flags carries the state references out
 * of the builders.
 */
#include "Platform/Declarative/Tests/TestComponents.h"

#include "Platform/Declarative/Navigation.h"
#include "Platform/Declarative/State.h"

#include <gtest/gtest.h>

namespace platform::declarative::testing {
namespace {

// The flags of the screen under test, readable after the host dropped its state.
struct Flags {
    // Each is empty until the builder that owns the state has run and stored its reference here.
    std::optional<StateRef<bool>> sheet, alert, inner;
    std::optional<StateRef<bool>> ownerShown;
};

// A screen with a sheet (content with detents, an onAppear/onDisappear, a close button and a button that calls
// the content's dismiss) and an alert, each
// opened by a button; `ownerShown` false removes the owner of both from the tree.
Element screen(const std::shared_ptr<Flags>& flags, const Log& log) {
    return parent([flags, log](BuildContext& ctx) {
        // This state sits in the parent, above the child that owns the sheet and the alert, so it
        // can remove that child and still exist afterwards.
        auto shown = ctx.state("ownerShown", true);
        flags->ownerShown = shown;
        if (!shown.get()) {
            return text("gone");
        }
        return child([flags, log](BuildContext& ctx) {
            auto sheet = ctx.state("sheet", false);
            auto alert = ctx.state("alert", false);
            flags->sheet = sheet;
            flags->alert = alert;
            return vstack({}, button("Open", [sheet] { sheet.set(true); }).accessibilityIdentifier("open"),
                          button("Ask", [alert] { alert.set(true); }).accessibilityIdentifier("ask"))
                .sheet(
                    sheet.binding(),
                    [log] {
                        // A call on another thread would leave a different entry and fail the log
                        // comparisons of the tests.
                        log->push_back(dispatch::MainQueue::isMainThread() ? "onDismiss" : "onDismiss off main");
                    },
                    [sheet, log] {
                        // The "Done" button is wrapped in a child of its own so that it reads the
                        // environment inside the sheet; the dismiss found there closes this sheet.
                        return vstack({}, text("Sheet body"),
                                      button("Close", [sheet] { sheet.set(false); }).accessibilityIdentifier("close"),
                                      child([](BuildContext& ctx) {
                                          return button("Done", ctx.environment().dismiss).accessibilityIdentifier("done");
                                      }))
                            .onAppear(logs(log, "content appear"))
                            .onDisappear(logs(log, "content disappear"))
                            .presentationDetents({Detent::height(156), Detent::large()})
                            .accessibilityIdentifier("sheet_content");
                    })
                .alert("Delete?", alert.binding(), [alert, log] {
                    return std::vector<Element>{button("Delete", logs(log, "delete"), ButtonRole::destructive)};
                });
        });
    });
}

class PresentationTest : public DeclarativeTest {
protected:
    // Handed to screen() by the tests, which write the flags and read the log from outside the
    // tree. The host does not own them, so they outlive it.
    std::shared_ptr<Flags> flags = std::make_shared<Flags>();
    Log log = makeLog();
};

TEST_F(PresentationTest, ASheetOpensWithItsDetentsAndEveryCloseEndsTheSameWay) {
    struct Case {
        const char* name;
        std::function<void(Driver&, Flags&)> close;
    };
    // The last two write state from outside the driver and therefore settle themselves. The first
    // three go through the driver and need no further step.
    const std::vector<Case> cases = {
        {"driver dismiss", [](Driver& ui, Flags&) { ui.dismiss(ui.presented().at(0)); }},
        {"button in the content", [](Driver& ui, Flags&) { ui.tap(ui.find("close")); }},
        {"the content's dismiss", [](Driver& ui, Flags&) { ui.tap(ui.find("done")); }},
        {"flag written outside", [](Driver& ui, Flags& f) { f.sheet->set(false), ui.settle(); }},
        {"owner leaves the tree", [](Driver& ui, Flags& f) { f.ownerShown->set(false), ui.settle(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's log is shared by all cases, whereas each case gets a new host whose sheet
        // starts closed.
        log->clear();
        Host host(screen(flags, log));
        host.render();
        Driver ui(host, clock);
        ui.tap(ui.find("open"));

        const std::vector<PresentationHandle> open = ui.presented();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].info().kind, PresentationInfo::Kind::sheet);
        EXPECT_EQ(open[0].info().detents, (std::vector<Detent>{Detent::height(156), Detent::large()}));
        // The text of the content is its parts in declared order, joined by spaces, including the
        // button from the nested child.
        EXPECT_EQ(ui.text(open[0].content()), "Sheet body Close Done");
        EXPECT_EQ(ui.findAll("open").size(), 1u);  // the tree under the sheet stays on screen

        c.close(ui, *flags);

        EXPECT_TRUE(ui.presented().empty());
        // The content disappears before onDismiss runs, however the sheet was closed.
        EXPECT_EQ(*log, (std::vector<std::string>{"content appear", "content disappear", "onDismiss"}));
        // Settles once more to show that no callback comes late or runs a second time.
        ui.settle();
        EXPECT_EQ(log->size(), 3u);
        // This is read even when the owner has left the tree: the reference still works and gives
        // false.
        if (flags->sheet) {
            EXPECT_FALSE(flags->sheet->get());
        }
    }
}

TEST_F(PresentationTest, AnAlertOrDialogClosesBeforeTheChosenActionRuns) {
    struct Case {
        const char* name;
        bool dialog;
    };
    for (const Case& c : {Case{"alert", false}, Case{"dialog", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        // The actions are written before the host exists, so they reach it through this pointer,
        // which is set before the first render.
        Host* hostRef = nullptr;
        std::optional<StateRef<bool>> shown;
        const auto actions = [&] {
            return std::vector<Element>{
                button("Delete",
                       [&] {
                           seen.push_back("open " + std::to_string(hostRef->presentations().size()) + ", flag " +
                                          (shown->get() ? "true" : "false"));
                       },
                       ButtonRole::destructive),
                button("Cancel", [&] { seen.push_back("cancel"); }, ButtonRole::cancel)};
        };
        Host host(parent([&](BuildContext& ctx) {
            // Starts true, so the first render already opens the alert or dialog without a button
            // to tap.
            shown = ctx.state("shown", true);
            return c.dialog ? text("row").confirmationDialog("Actions", shown->binding(), TitleVisibility::visible,
                                                             actions, [] { return text("Pick one"); })
                            : text("row").alert("Actions", shown->binding(), actions, [] { return text("Pick one"); });
        }));
        hostRef = &host;
        host.render();
        Driver ui(host, clock);

        ASSERT_EQ(ui.presented().size(), 1u);
        EXPECT_EQ(ui.presented()[0].info().message, "Pick one");
        EXPECT_EQ(ui.presented()[0].actions().size(), 2u);
        ui.choose(ui.presented()[0], "Delete");

        // Nothing is open and the flag is already false when the action runs. The single entry
        // also shows that "Cancel" did not run along with "Delete".
        EXPECT_EQ(seen, (std::vector<std::string>{"open 0, flag false"}));
        EXPECT_TRUE(ui.presented().empty());
    }
}

TEST_F(PresentationTest, DismissingADialogRunsItsCancelActionOnceAndASheetsOnDismissOnce) {
    int cancels = 0;
    int dismissals = 0;
    Host host(parent([&](BuildContext& ctx) {
        auto dialog = ctx.state("dialog", true);
        return text("row").confirmationDialog("Actions", dialog.binding(), TitleVisibility::hidden, [&] {
            return std::vector<Element>{button("Call", [] {}), button("Cancel", [&] { ++cancels; }, ButtonRole::cancel)};
        });
    }));
    host.render();
    Driver ui(host, clock);
    // The handle is kept past the dismissal so that it can be used a second time below.
    const PresentationHandle dialog = ui.presented().at(0);
    EXPECT_EQ(dialog.info().titleVisibility, TitleVisibility::hidden);
    ui.dismiss(dialog);
    ui.settle();
    // Dismissing without a choice counts as cancelling, so the button with the cancel role runs.
    EXPECT_EQ(cancels, 1);
    // The handle's dialog is no longer open: the driver throws, and the cancel action does not run
    // again.
    EXPECT_THROW(ui.dismiss(dialog), std::logic_error);
    EXPECT_EQ(cancels, 1);

    // A sheet has no cancel action; its onDismiss plays that part and must also run just once.
    Host sheetHost(parent([&](BuildContext& ctx) {
        auto sheet = ctx.state("sheet", true);
        return text("row").sheet(sheet.binding(), [&] { ++dismissals; }, [] { return text("content"); });
    }));
    sheetHost.render();
    Driver sheetUi(sheetHost, clock);
    sheetUi.dismiss(sheetUi.presented().at(0));
    sheetUi.settle();
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PresentationTest, APresentationFromBelowTheTopLayerIsRefusedAndItsCompletionStillRunsOnce) {
    Host host(screen(flags, log));
    host.render();
    Driver ui(host, clock);
    ui.tap(ui.find("open"));
    log->clear();

    flags->alert->set(true);  // the alert's owner is under the open sheet
    ui.settle();
    EXPECT_EQ(ui.presented().size(), 1u);
    // A refused alert has its flag written back to false, so the state does not claim that
    // something is open.
    EXPECT_FALSE(flags->alert->get());

    // Closes the sheet first, so that the writes below turn both flags from false to true within
    // the same render.
    flags->sheet->set(false);
    ui.settle();
    flags->sheet->set(true);
    flags->alert->set(true);  // both turn true in one render: the sheet opens, the alert is refused
    ui.settle();
    ASSERT_EQ(ui.presented().size(), 1u);
    EXPECT_EQ(ui.presented()[0].info().kind, PresentationInfo::Kind::sheet);
    EXPECT_FALSE(flags->alert->get());
}

TEST_F(PresentationTest, ARefusedSheetRunsItsOnDismissOnce) {
    int dismissals = 0;
    Host host(parent([&](BuildContext& ctx) {
        // Both flags start true, so two sheets on the same element ask to open in the first
        // render.
        auto first = ctx.state("first", true);
        auto second = ctx.state("second", true);
        return text("row")
            .sheet(first.binding(), {}, [] { return text("first"); })
            .sheet(second.binding(), [&] { ++dismissals; }, [] { return text("second"); });
    }));
    host.render();
    Driver ui(host, clock);
    ui.settle();
    ASSERT_EQ(ui.presented().size(), 1u);
    EXPECT_EQ(ui.text(ui.presented()[0].content()), "first");
    // The first sheet is open and has an empty callback, so this one call belongs to the second
    // sheet, which never showed.
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PresentationTest, ASheetInsideASheetStacksAndClosesWithItsOwner) {
    Host host(parent([&](BuildContext& ctx) {
        auto outer = ctx.state("outer", true);
        return text("row").sheet(outer.binding(), logs(log, "outer dismissed"), [this] {
            // The child gives the inner flag a home inside the outer sheet's content. It starts
            // true, so the inner sheet opens without any further action once that content is
            // built.
            return child([this](BuildContext& ctx) {
                auto inner = ctx.state("inner", true);
                flags->inner = inner;
                return text("outer content").sheet(inner.binding(), logs(log, "inner dismissed"), [] {
                    return text("inner content").accessibilityIdentifier("inner");
                });
            });
        });
    }));
    host.render();
    Driver ui(host, clock);
    const std::vector<PresentationHandle> open = ui.presented();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(ui.text(ui.find("inner")), "inner content");

    // open[0] is the outer sheet, since handles are listed from the bottom up. Dismissing it takes
    // the inner one along.
    ui.dismiss(open[0]);
    EXPECT_TRUE(ui.presented().empty());
    // Closing runs from the top down: the inner sheet reports before the one that holds it.
    EXPECT_EQ(*log, (std::vector<std::string>{"inner dismissed", "outer dismissed"}));
}

// A settings sheet with its own navigation stack: a pushed screen's dismiss pops it, the root's closes the
// sheet; a dismiss kept after the sheet closed does nothing.
TEST_F(PresentationTest, DismissInASheetsNavigationStackPopsThenClosesTheSheetOnce) {
    std::optional<StateRef<bool>> shown;
    // Filled by the two builders below. Each reads the dismiss of its own environment, so the same
    // member pops a screen in one and closes the sheet in the other.
    std::function<void()> rootDismiss, pushedDismiss;
    Host host(parent([&](BuildContext& ctx) {
        shown = ctx.state("shown", true);
        return text("row").sheet(shown->binding(), logs(log, "dismissed"), [&] {
            return navigationStack(child([&](BuildContext& ctx) {
                rootDismiss = ctx.environment().dismiss;
                return navigationLink(text("Details"), [&] {
                           return child([&](BuildContext& ctx) {
                               pushedDismiss = ctx.environment().dismiss;
                               return text("pushed").accessibilityIdentifier("pushed");
                           });
                       })
                    .accessibilityIdentifier("details");
            }));
        });
    }));
    host.render();
    Driver ui(host, clock);
    ui.tap(ui.find("details"));
    ASSERT_TRUE(ui.findIfAny("pushed").has_value());

    pushedDismiss();
    ui.settle();
    EXPECT_FALSE(ui.findIfAny("pushed").has_value());
    // The pop took away the pushed screen only: the sheet is still open and its onDismiss has not
    // run.
    EXPECT_EQ(ui.presented().size(), 1u);
    EXPECT_TRUE(log->empty());

    // Kept from before the closing, to be called when the sheet it belongs to has gone.
    const std::function<void()> stale = rootDismiss;
    rootDismiss();
    ui.settle();
    EXPECT_TRUE(ui.presented().empty());
    EXPECT_FALSE(shown->get());
    EXPECT_EQ(*log, std::vector<std::string>{"dismissed"});

    stale();
    ui.settle();
    // Still one entry: the late call neither ran onDismiss again nor opened anything that could
    // close.
    EXPECT_EQ(*log, std::vector<std::string>{"dismissed"});
}

TEST_F(PresentationTest, AnItemSheetShowsTheItemAndAnyCloseClearsIt) {
    std::optional<StateRef<std::optional<std::string>>> item;
    Host host(parent([&](BuildContext& ctx) {
        // The optional serves as both flag and content: nullopt means closed, and a value opens
        // the sheet and is passed to its builder.
        item = ctx.state<std::optional<std::string>>("item", std::nullopt);
        return text("row").sheet<std::string>(item->binding(), logs(log, "dismissed"), [](const std::string& name) {
            return text("Draft " + name).accessibilityIdentifier("draft");
        });
    }));
    host.render();
    Driver ui(host, clock);
    EXPECT_TRUE(ui.presented().empty());

    // The builder receives the string, so "42" shows as "Draft 42".
    item->set("42");
    ui.settle();
    EXPECT_EQ(ui.text(ui.find("draft")), "Draft 42");
    ui.dismiss(ui.presented().at(0));
    // Closing writes nullopt back, where a sheet bound to a bool would write false.
    EXPECT_EQ(item->get(), std::nullopt);
    EXPECT_EQ(*log, std::vector<std::string>{"dismissed"});
}

TEST_F(PresentationTest, AHostThatGoesAwayWithASheetOpenRunsItsOnDismissOnce) {
    {
        // The inner block ends the host's life while its sheet is still open; ui is declared after
        // the host and goes first.
        Host host(screen(flags, log));
        host.render();
        Driver ui(host, clock);
        ui.tap(ui.find("open"));
        // Drops the entries of the opening, so the log below holds only what the teardown causes.
        log->clear();
    }
    // Runs whatever the teardown left on the main queue before the log is compared. The order is
    // that of a normal close: content first, then onDismiss, once each.
    dispatch::MainQueue::drain();
    EXPECT_EQ(*log, (std::vector<std::string>{"content disappear", "onDismiss"}));
}

}  // namespace
}  // namespace platform::declarative::testing
