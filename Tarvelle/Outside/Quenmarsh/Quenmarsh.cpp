/*
 * Turns page references of one type into pushed screens. Both navigation calls go through the same
 * type check, so what is claimed and what gets a controller cannot differ. For a claimed page the
 * layout text is found, decoded and put into a view model, over which the root view is built. A
 * layout that fails at any of these steps still gives a controller, in the error state; an empty
 * answer means that the page belongs to someone else.
 */
#include "Tarvelle/Outside/Quenmarsh/Quenmarsh.h"

#include "Kestrimo/UVM/UVMRoot.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Make.h"
#include "Ravensel/Providers/DataProvider/DataProvider.h"
#include "Ravensel/RVLComponents/RVLRootView.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "Tessaline/PageReferenceDestination.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/PluginNavigation.h"
#include "Tessaline/ServiceProvider.h"

#include <fstream>
#include <sstream>

namespace outside::quenmarsh {

namespace {

using platform::foundation::JSON;

// Gives nothing for a non-object, a missing key or a value that is not a string. An empty string
// does count as text.
std::optional<std::string> textMember(const JSON& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The result points into the destination, so it may be used only while that destination lives.
const tessaline::PageReference* builderPage(const tessaline::Destination& destination) {
    const auto* page = dynamic_cast<const tessaline::PageReferenceDestination*>(&destination);
    if (!page || page->pageReference().type() != Quenmarsh::kPageType) return nullptr;
    return &page->pageReference();
}

// The layout text the page carries, or the main-bundle document it names.
std::optional<std::string> layoutText(const tessaline::PageReference& reference) {
    if (reference.state()) {
        // Carried text wins as soon as it is a string, even one that will not decode: there is no
        // second try with the named document. A "UEM" of another type falls through to "layout".
        if (auto text = textMember(*reference.state(), "UEM")) return text;
    }
    const auto name = textMember(reference.attributes(), "layout");
    if (!name) return std::nullopt;
    // The type argument is empty because the name already has its extension, as in
    // offline_home.json.
    const auto path = platform::foundation::Bundle::main()->pathForResource(*name, "");
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A failed open sets the stream's fail bit and the copy does not clear it, so this check also
    // covers the open.
    if (!in) return std::nullopt;
    return text.str();
}

std::optional<kestrimo::UVMRoot> decodedLayout(const tessaline::PageReference& reference) {
    const auto text = layoutText(reference);
    if (!text) return std::nullopt;
    try {
        // Decoding reports bad text by throwing. Turned into nothing here, it looks to the caller
        // just like a missing document.
        return kestrimo::UVMRoot::decode(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

class BuilderPages : public tessaline::PluginNavigation {
public:
    explicit BuilderPages(std::shared_ptr<tessaline::PlatformAPI> api) : api_(std::move(api)) {}

    bool canHandle(const tessaline::Destination& destination) override { return builderPage(destination); }

    std::optional<tessaline::DestinationController> destinationController(
        const tessaline::Destination& destination) override {
        const auto* reference = builderPage(destination);
        if (!reference) return std::nullopt;
        auto page = std::make_shared<ravensel::RVLRootVM>();
        auto layout = decodedLayout(*reference);
        // State and root are set as a pair: complete comes with a root, error with an empty one.
        page->loadingState = layout ? ravensel::LoadingState::complete : ravensel::LoadingState::error;
        page->uvmRoot = std::move(layout);
        auto controller = platform::ui::make<platform::declarative::HostingController>(
            platform::declarative::component<ravensel::RVLRootView>(page, dataProvider(), api_,
                                                                     textMember(reference->attributes(), "id"),
                                                                     [] {}));
        // Without a title in the attributes the controller keeps the one it has.
        if (auto title = textMember(reference->attributes(), "title")) controller->setTitle(*title);
        return tessaline::DestinationController(controller, tessaline::DestinationController::Presentation::push);
    }

private:
    // Null when there is no API, no service provider or no service of this type. It is looked up
    // for each page, so a provider registered after the plugin was made is still found.
    std::shared_ptr<ravensel::DataProvider> dataProvider() const {
        if (!api_ || !api_->serviceProvider()) return nullptr;
        return std::dynamic_pointer_cast<ravensel::DataProvider>(
            api_->serviceProvider()->getService(tessaline::ServiceIdentifier("DataProvider", 1)));
    }

    const std::shared_ptr<tessaline::PlatformAPI> api_;
};

}  // namespace

Quenmarsh::Quenmarsh(std::shared_ptr<tessaline::PlatformAPI> platformAPI)
    : navigation_(std::make_shared<BuilderPages>(std::move(platformAPI))) {}

}  // namespace outside::quenmarsh
