/*
 * Looks at the window and its alerts for a failure the app shows, and words it for the person
 * running the session. shownFailure tries the error screen first and the alerts after it; its text
 * can then go to adviceOnAKeptDataRoot, which recognises the cause by the app's own localized
 * wording. The advice therefore depends on the texts being carried over unchanged.
 */
#include "TestSupport/HostRunner/ShownFailure.h"

#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/UI/Window.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/Views/ErrorView.h"
#include "TestSupport/HostRunner/WindowScreens.h"

#include <regex>

namespace testsupport {

namespace {

namespace dc = platform::declarative;

// Each text of a declarative dump, in order, quoted.
std::string textsOf(const std::string& dump) {
    // The group keeps the quotes and skips an optional bracketed part: `Text [x] "Save"` gives
    // `"Save"`. A text ends at its next double quote.
    static const std::regex text(R"re(Text(?: \[[^\]]*\])? ("[^"]*"))re");
    std::string texts;
    for (std::sregex_iterator match(dump.begin(), dump.end(), text), end; match != end; ++match) {
        texts += (texts.empty() ? "" : ", ") + (*match)[1].str();
    }
    return texts;
}

// The host's error view as the window's root screen, or null.
dc::HostingController* errorScreen(const platform::ui::Window& window) {
    // The cast gives null for a missing root as well as for one of another type.
    auto* root = dynamic_cast<dc::HostingController*>(window.rootViewController().get());
    if (!root) return nullptr;
    const auto& tree = root->host().tree();
    if (tree.kind() != dc::ElementKind::component) return nullptr;
    return dynamic_cast<const tarvelle::ErrorView*>(tree.spec<dc::ComponentSpec>().component.get()) ? root : nullptr;
}

// Whether `shown` holds the host's text for `key` as a format ("%@" filled with any reason).
bool showsText(const std::string& shown, std::string_view key) {
    const auto format = tarvelle::localized(key);
    const auto hole = format.find("%@");
    if (hole == std::string::npos) return shown.find(format) != std::string::npos;
    const auto before = shown.find(format.substr(0, hole));
    // The part after the hole is searched for behind the first part. For "Failed: %@." the hole is
    // at 8, so the "." is looked for from 8 characters past where "Failed: " begins.
    return before != std::string::npos && shown.find(format.substr(hole + 2), before + hole) != std::string::npos;
}

}  // namespace

std::optional<std::string> shownFailure(const WindowScreens& screens) {
    if (auto* screen = errorScreen(*screens.window())) {
        return "the app shows its error screen: " + textsOf(dc::dump(screen->host()));
    }
    for (const auto& alert : screens.alerts()) {
        // Passed over rather than ending the search, so an alert that asks does not hide one that
        // tells later in the list.
        if (alert.buttons > 1) continue;
        return "the app shows an alert: \"" + alert.title + "\"" + (alert.message ? ", \"" + *alert.message + "\"" : "");
    }
    return std::nullopt;
}

std::string adviceOnAKeptDataRoot(const std::string& shown) {
    if (showsText(shown, "unable-to-bootstrap-keys-missing")) {
        return "the data this run folder keeps (in data/) cannot be read without its keys: run again with --fresh "
               "to start over, which loses the drafts not yet uploaded";
    }
    if (showsText(shown, "unable-to-bootstrap-keys-unavailable")) return "";
    return "the app this run folder keeps (in data/) cannot start: run again with --fresh to start from an empty "
           "data root";
}

}  // namespace testsupport
