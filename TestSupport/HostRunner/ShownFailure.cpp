#include "TestSupport/HostRunner/ShownFailure.h"

#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/UI/Window.h"
#include "Tarvelle/Sources/Views/ErrorView.h"
#include "TestSupport/HostRunner/WindowScreens.h"

#include <regex>

namespace testsupport {

namespace {

namespace dc = platform::declarative;

// Each text of a declarative dump, in order, quoted.
std::string textsOf(const std::string& dump) {
    static const std::regex text(R"re(Text(?: \[[^\]]*\])? ("[^"]*"))re");
    std::string texts;
    for (std::sregex_iterator match(dump.begin(), dump.end(), text), end; match != end; ++match) {
        texts += (texts.empty() ? "" : ", ") + (*match)[1].str();
    }
    return texts;
}

// The host's error view as the window's root screen, or null.
dc::HostingController* errorScreen(const platform::ui::Window& window) {
    auto* root = dynamic_cast<dc::HostingController*>(window.rootViewController().get());
    if (!root) return nullptr;
    const auto& tree = root->host().tree();
    if (tree.kind() != dc::ElementKind::component) return nullptr;
    return dynamic_cast<const tarvelle::ErrorView*>(tree.spec<dc::ComponentSpec>().component.get()) ? root : nullptr;
}

}  // namespace

std::optional<std::string> shownFailure(const WindowScreens& screens) {
    if (auto* screen = errorScreen(*screens.window())) {
        return "the app shows its error screen: " + textsOf(dc::dump(screen->host()));
    }
    for (const auto& alert : screens.alerts()) {
        if (alert.buttons > 1) continue;
        return "the app shows an alert: \"" + alert.title + "\"" + (alert.message ? ", \"" + *alert.message + "\"" : "");
    }
    return std::nullopt;
}

}  // namespace testsupport
