/*
 * Joins the playground's text, the debug model's actions and the network monitor into one form.
 * Typing writes pageRefText on the playground object, whose canPrime, canNavigate and parseError
 * supply the buttons' state and the editor's footer when body runs. A press asks the same object
 * for its page references, logs and stops if that throws, and otherwise passes them to the debug
 * model. The status text, the cleared flag and the chosen language live in the context's state,
 * since the view's own members are const.
 */
#include "Tarvelle/Sources/DebugPlugin/Views/PageRefsPlaygroundView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Controls.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/TextField.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/DebugPlugin/Model/DebugPluginModel.h"
#include "Tarvelle/Sources/DebugPlugin/Model/PageRefsPlayground.h"
#include "Tarvelle/Sources/DebugPlugin/Views/Language.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/Models/NetworkMonitor.h"

#include <chrono>

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;

// A raw string, so the line breaks and two-space indents are part of the text the editor shows;
// reindenting the literal changes the value and its length.
const std::string PageRefsPlaygroundView::kExamplePageRef = R"({
  "type": "standard__quickAction",
  "attributes": {
    "actionName": "Account.Hello"
  },
  "state": {
    "recordId": "001002003004005006",
    "objectApiName": "Account"
  }
})";

namespace {

using Playground = std::shared_ptr<PageRefsPlayground>;

void logPlayground(const std::string& message) {
    AppLogger::log(message, LogType::error, PageRefsPlaygroundView::kLogType);
}

d::Element editorSection(const Playground& playground, const std::optional<std::string>& pageRefJson,
                         const std::function<void()>& dismiss) {
    // The negative paddings pull the close button 28 up and 36 towards the trailing edge, beyond
    // the place the header row would give it.
    auto close = d::button(dismiss, d::image(ui::Image::system("xmark.circle.fill"))
                                        .resizable()
                                        .frame({.width = 24, .height = 24})
                                        .foregroundColor(ui::Color::gray()))
                     .padding(ui::Edges::top, -28)
                     .padding(ui::Edges::trailing, -36)
                     .accessibilityIdentifier("close");
    auto header = d::hstack(d::StackSpec{}, d::text(localized("page-references")), d::spacer(), std::move(close));
    // The binding reads and writes the playground directly, so the text the editor shows is the
    // text that prime and navigate later parse.
    auto editor = d::textEditor(d::Binding<std::string>([playground] { return playground->pageRefText.get(); },
                                                        [playground](std::string text) { playground->pageRefText.set(text); }))
                      .textInputAutocapitalization(d::Autocapitalization::never)
                      .autocorrectionDisabled()
                      .frame({.height = 320})
                      .accessibilityIdentifier("pageref_editor")
                      .onAppear([playground, pageRefJson] {
                          // Without a given text, the playground keeps what it already holds.
                          if (pageRefJson) playground->setDefaults(*pageRefJson);
                      });
    return d::section(std::move(header), {std::move(editor)}, d::text(playground->parseError()))
        .padding(ui::Edges::top, 16);
}

}  // namespace

d::Element PageRefsPlaygroundView::body(d::BuildContext& ctx) const {
    // Kept under its key by the context, so the typed text outlives the view value, which is
    // rebuilt.
    const auto playground = ctx.stateObject<PageRefsPlayground>("playground", [] { return PageRefsPlayground::make(); });
    ctx.observe(playground);
    ctx.observe(networkMonitor);
    ctx.observe(debugPluginModel);
    const auto statusString = ctx.state("statusString", std::string());
    const auto networkLogsCleared = ctx.state("networkLogsCleared", false);
    const auto selectedLanguage = ctx.state<std::optional<Language>>("selectedLanguage", std::nullopt);

    // The closures below capture shared pointers and state handles by value, because they run
    // after body has returned.
    const auto prime = [playground, model = debugPluginModel, statusString, selectedLanguage] {
        std::vector<corvessa::PageRef> pageRefs;
        try {
            // Only the reading of the page references is guarded; when it throws, nothing is
            // prefetched and the status text stays as it was.
            pageRefs = playground->primeablePageRefs();
        } catch (const std::exception& error) {
            logPlayground(error.what());
            return;
        }
        // The language is read at the press, so a later change of the picker affects only the next
        // prime; French gives "fr-FR" and no choice gives no extra locale.
        model->prefetch(pageRefs, alternateLocale(selectedLanguage.get()), [statusString](const std::string& text, bool) {
            // The old text is read inside the main-queue block, not when the line arrives, so
            // lines that come close together don't overwrite each other: "a" then "b" gives
            // "a\nb\n". Nothing here resets the text, so a second prime adds to the first one's
            // lines.
            platform::dispatch::DispatchQueue::main()->async(
                [statusString, text] { statusString.set(statusString.get() + text + "\n"); });
        });
    };
    const auto navigate = [playground, model = debugPluginModel, dismiss = dismiss] {
        std::optional<corvessa::PageRef> pageRef;
        try {
            // Read before the screen is dismissed, so a failure leaves the editor open with its
            // text.
            pageRef = playground->navigablePageRef();
        } catch (const std::exception& error) {
            logPlayground(error.what());
            return;
        }
        dismiss();
        // The block owns the model and a copy of the page reference, as the screen is already
        // dismissed when it runs.
        platform::dispatch::DispatchQueue::main()->asyncAfter(std::chrono::milliseconds(250),
                                                              [model, pageRef = *pageRef] { model->navigate(pageRef); });
    };
    const auto clearNetwork = [monitor = networkMonitor, networkLogsCleared] {
        monitor->clear();
        networkLogsCleared.set(true);
        // The button reads "Cleared" until this resets the flag three seconds later.
        platform::dispatch::DispatchQueue::main()->asyncAfter(std::chrono::seconds(3),
                                                              [networkLogsCleared] { networkLogsCleared.set(false); });
    };

    auto actions = d::section(d::text(localized("page-ref-actions-title")),
                              {d::button(localized("page-ref-action-prime"), prime).disabled(!playground->canPrime()),
                               d::text(statusString.get()).accessibilityIdentifier("prime_status"),
                               d::button(localized("page-ref-action-navigate"), navigate)
                                   .disabled(!playground->canNavigate())});
    auto network = d::section(
        d::text(localized("Network")),
        {d::button(localized(networkMonitor->enabled.get() ? "Stop Logger" : "Start Logger"),
                   [monitor = networkMonitor] { monitor->toggle(); }),
         d::button(localized(networkLogsCleared.get() ? "Cleared" : "Clear Network Requests"), clearNetwork),
         d::button(localized("View Network Requests"), [monitor = networkMonitor] { monitor->viewLogger(); })});
    // The row for no language comes first and matches the initial state, so the picker starts with
    // a valid selection; with the three languages it has four rows.
    std::vector<std::pair<std::optional<Language>, d::Element>> options{
        {std::nullopt, d::text(localized("page-ref-locale-none"))}};
    for (const auto language : kAllLanguages) options.emplace_back(language, d::text(label(language)));
    auto settings = d::section(d::text(localized("page-ref-settings-title")),
                               {d::picker(localized("page-ref-locale-title"), selectedLanguage.binding(), std::move(options))
                                    .accessibilityIdentifier("locale_picker")});
    return d::form(editorSection(playground, pageRefJson, dismiss), std::move(actions), std::move(network),
                   std::move(settings));
}

}  // namespace tarvelle
