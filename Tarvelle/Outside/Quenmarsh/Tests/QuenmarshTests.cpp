/*
 * Checks which page references the plugin claims and what it shows for them. Each reference is
 * written as JSON, turned into a destination by the factory and given to the plugin, and the
 * resulting page is rendered to text. Layout cases are judged by comparing those texts with each
 * other, not with a stored copy.
 */
#include "Tarvelle/Outside/Quenmarsh/Quenmarsh.h"

#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/PluginNavigation.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <fstream>

namespace outside::quenmarsh {
namespace {

using platform::foundation::JSON;

// The same document is used as carried text and as a bundle file, so both ways of supplying it
// must render alike.
constexpr const char* kLayout =
    R"({"id":"home","target":"t","apiName":"home","view":{"definition":"generated/home","name":"home","properties":{},"regions":{}}})";

tessaline::AnyDestination destination(const JSON& reference) {
    return tessaline::DestinationFactory::create(reference.dump(), std::nullopt, std::nullopt);
}

JSON builderPage(JSON attributes, std::optional<JSON> state = std::nullopt) {
    JSON reference{{"type", "native__mobileHomeBuilder"}, {"attributes", std::move(attributes)}};
    // Without a state the key is left out altogether rather than set to null.
    if (state) reference["state"] = *state;
    return reference;
}

class QuenmarshTest : public ::testing::Test {
protected:
    QuenmarshTest() {
        // Each stream is a temporary, closed at the end of its statement, so the files are
        // complete before any page reads them.
        std::ofstream(bundle.path() / "offline_home.json") << kLayout;
        std::ofstream(bundle.path() / "broken.json") << "{not json";
        // The plugin member already exists here, which does no harm: it asks for the main bundle
        // when it makes a page, not when it is constructed.
        platform::foundation::Bundle::setMain(bundle.path());
    }

    // The page the plugin makes for `reference`, rendered to text; nothing when it makes none.
    std::optional<std::string> page(const JSON& reference) {
        // The destination is gone after this statement, so the controller must not keep anything
        // that points into it.
        const auto controller = plugin.navigation()->destinationController(*destination(reference));
        if (!controller) return std::nullopt;
        EXPECT_EQ(controller->preferredPresentation(), tessaline::DestinationController::Presentation::push);
        auto hosting = std::dynamic_pointer_cast<platform::declarative::HostingController>(controller->viewController());
        // Overwritten by each page made, so a test has to check the title before it calls page
        // again.
        title = hosting->title();
        hosting->host().render();
        return platform::declarative::dump(hosting->host());
    }

    testsupport::TemporaryDataRoot bundle{"QuenmarshBundle."};
    // Without a platform API there is no data provider, and pages must still render.
    Quenmarsh plugin{nullptr};
    std::optional<std::string> title;
};

TEST_F(QuenmarshTest, ClaimsOnlyBuilderPagesThatCarryOrNameALayout) {
    // The page type decides alone and must match exactly: a quick action that names a layout is
    // refused, and so is the builder type with one letter added.
    const struct {
        JSON reference;
        bool handled;
    } cases[] = {
        {builderPage(JSON::object(), JSON{{"UEM", kLayout}}), true},
        {builderPage(JSON{{"layout", "offline_home.json"}}), true},
        {JSON{{"type", "native__packletHome"}, {"attributes", JSON::object()}}, false},
        {JSON{{"type", "standard__quickAction"}, {"attributes", {{"layout", "offline_home.json"}}}}, false},
        {JSON{{"type", "native__mobileHomeBuilderX"}, {"attributes", JSON::object()}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plugin.navigation()->canHandle(*destination(c.reference)), c.handled) << c.reference.dump();
        EXPECT_EQ(page(c.reference).has_value(), c.handled) << c.reference.dump();
    }
}

TEST_F(QuenmarshTest, ShowsTheCarriedOrNamedLayoutAndTheErrorStateOtherwise) {
    const auto carried = page(builderPage(JSON{{"title", "Drafts"}}, JSON{{"UEM", kLayout}}));
    EXPECT_EQ(title, "Drafts");
    const auto named = page(builderPage(JSON{{"layout", "offline_home.json"}}));
    // The first page has a title and the second has none, yet the texts match, so the title is no
    // part of the rendered text.
    EXPECT_EQ(carried, named);
    const auto broken = page(builderPage(JSON{{"layout", "broken.json"}}));
    const auto missing = page(builderPage(JSON{{"layout", "../escape.json"}}));
    const auto noLayout = page(builderPage(JSON::object()));
    // Without this, the equalities below would also hold if every page rendered the same.
    EXPECT_NE(broken, named);
    EXPECT_EQ(broken, missing);
    EXPECT_EQ(broken, noLayout);
    // A builder page gets a controller even when its layout fails, so there is a text to search
    // here.
    EXPECT_NE(broken->find("RVLErrorView"), std::string::npos) << *broken;
}

}  // namespace
}  // namespace outside::quenmarsh
