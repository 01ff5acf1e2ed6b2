/*
 * Builds the settings sheet as a declarative tree and answers whether its two actions must be
 * disabled. The body lays out the host's version rows and two action rows that share one disabled
 * flag. When a row's task runs, it asks for the primer's status; the question starts on the main
 * thread, moves to the global queue for the reading and comes back to the main queue, where the
 * answer is written into the shared state. The actions capture the host by shared pointer and not
 * the view, so they need nothing of the component once the tree is built.
 */
#include "Wendrith/Classes/Presentation/ProfileMenu/SettingsView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UI/Application.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"
#include "Wendrith/Classes/Presentation/ProfileMenu/MainBundleText.h"

namespace wendrith {

namespace dc = platform::declarative;
namespace dispatch = platform::dispatch;

std::string versionInfoString(const std::vector<SettingsVersionInfo>& versions) {
    std::string text;
    // A line feed follows the last entry too: {"Shell", "1.2"} and {"Core", "3"} give "Shell =
    // 1.2\nCore = 3\n".
    for (const auto& each : versions) text += each.name + " = " + each.version + "\n";
    return text;
}

// Looks up the primer on the calling thread and leaves the reading of its status to the global
// queue. Both paths deliver through the main queue, so `completion` never runs before this
// function has returned.
void shouldDisableClearCache(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI,
                             dispatch::OnceCallback<void(bool)> completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // The conditional yields a temporary, whose life the reference extends to the end of the
    // function.
    const auto& provider = platformAPI ? platformAPI->serviceProvider() : nullptr;
    auto primer = provider ? provider->service<quintarel::QuintarelPrimer>({"QuintarelPrimer", 1}) : nullptr;
    // A once-callback can only be moved, while the answer has to be captured by copy in nested
    // blocks; sharing it makes those copies possible.
    auto answer = std::move(completion).share();
    if (!primer) {
        // Queued although the answer is already known, so that callers see the same order of
        // events with and without a primer.
        dispatch::DispatchQueue::main()->async([answer] { answer(false); });
        return;
    }
    // The status is read on the primer's queue, which may be busy with a sync: wait for it off the main
    // thread.
    dispatch::DispatchQueue::global()->async([primer = std::move(primer), answer] {
        // Compared with the in-progress status alone: any other status counts as not syncing and
        // leaves the actions enabled.
        const bool syncing = primer->primerStatus() == quintarel::PrimingStatus::inProgress();
        dispatch::DispatchQueue::main()->async([answer, syncing] { answer(syncing); });
    });
}

// The namespace must be spelled out, because inside the class the member of the same name hides
// the free function.
std::string SettingsView::versionInfoString() const { return wendrith::versionInfoString(appHost_->versionInfo()); }

namespace {

using FlagState = dc::StateRef<bool>;

// One name and version pair, the spacer pushing the two apart and the unbounded width letting the
// row fill its line. `copy` comes from the caller and puts the whole list on the pasteboard, not
// just this row.
dc::Element versionRow(const SettingsVersionInfo& entry, std::function<void()> copy) {
    return dc::hstack(dc::StackSpec{dc::Alignment::center}, dc::text(entry.name), dc::spacer(),
                      dc::text(entry.version).multilineTextAlignment(dc::TextAlignment::trailing))
        .frame({.maxWidth = dc::FrameSpec::infinity})
        .contextMenu({dc::button(mainBundleText("Copy"), std::move(copy))});
}

// An action row, disabled while the primer syncs; each time it comes on screen it asks again.
dc::Element actionRow(dc::Element button, FlagState disabled, std::shared_ptr<tessaline::PlatformAPI> platformAPI) {
    // The flag is read while the tree is built, and the task writes it later through the captured
    // state reference. The task has to start on the main thread, because shouldDisableClearCache
    // asserts it.
    return std::move(button)
        .disabled(disabled.get())
        .task(
            [disabled, platformAPI] {
                shouldDisableClearCache(platformAPI, dispatch::OnceCallback<void(bool)>(
                                                         [disabled](bool syncing) { disabled.set(syncing); }));
            },
            dc::TaskPriority::userInitiated);
}

}  // namespace

dc::Element SettingsView::body(dc::BuildContext& ctx) const {
    auto showingClearAlert = ctx.state<bool>("showingClearAlert", false);
    // Despite its name this holds the last sync answer: true disables both action rows. It starts
    // as false, so the rows are enabled until the first answer arrives, and an answer fetched by
    // either row applies to both.
    auto shouldClearCache = ctx.state<bool>("shouldClearCache", false);
    auto dismiss = ctx.environment().dismiss;

    // Asks the host again at the moment of copying, so the text reflects the versions of that
    // moment and not those the rows were built from.
    auto copy = [appHost = appHost_] {
        platform::ui::Application::shared().pasteboard().setString(wendrith::versionInfoString(appHost->versionInfo()));
    };
    auto versions = dc::forEach(appHost_->versionInfo(), [](const SettingsVersionInfo& entry) { return entry.id(); },
                                [&](const SettingsVersionInfo& entry) { return versionRow(entry, copy); });

    auto rebootstrap = dc::button(mainBundleText("Rebootstrap"), [appHost = appHost_] { appHost->reload(); });
    // The button only raises the flag that the alert is bound to; the cache is touched nowhere but
    // in the action of "LABEL_YES".
    auto clearCache =
        dc::button(mainBundleText("ADVANCED_SETTINGS_CLEAR_CACHED_RECORD_METADATA"),
                   [showingClearAlert] { showingClearAlert.set(true); })
            .alert(
                mainBundleText("clear_cached_data_alert_title"), showingClearAlert.binding(),
                [appHost = appHost_] {
                    // "LABEL_NO" has an empty action, so choosing it changes nothing beyond the
                    // alert itself. The confirmed reset is queued on the main queue and so starts
                    // after the button's handler has returned.
                    return std::vector<dc::Element>{
                        dc::button(mainBundleText("LABEL_NO"), [] {}),
                        dc::button(
                            mainBundleText("LABEL_YES"),
                            [appHost] {
                                // The host's reset rebuilds the application; nothing follows here.
                                dispatch::DispatchQueue::main()->async(
                                    [appHost] { appHost->clearCache(dispatch::OnceCallback<void()>([] {})); });
                            },
                            dc::ButtonRole::destructive)};
                },
                [] { return dc::text(mainBundleText("clear_cached_data_alert_message")); });

    // Both sections go without a header. The two action rows get the same state reference and the
    // same API, which is what keeps them enabled and disabled together.
    auto list = dc::list(dc::section(std::nullopt, std::move(versions)),
                         dc::section(std::nullopt, {actionRow(std::move(rebootstrap), shouldClearCache, platformAPI_),
                                                    actionRow(std::move(clearCache), shouldClearCache, platformAPI_)}))
                    .listStyle(dc::ListStyle::insetGrouped)
                    .navigationTitle(mainBundleText("Settings"), dc::TitleDisplayMode::inlineMode)
                    .toolbar({dc::ToolbarItem{dc::ToolbarItem::Placement::navigationBarTrailing,
                                              dc::button(mainBundleText("Done"), [dismiss] { dismiss(); })
                                                  .buttonStyle(dc::BuiltinButtonStyle::plain)}});
    return dc::navigationStack(std::move(list));
}

}  // namespace wendrith
