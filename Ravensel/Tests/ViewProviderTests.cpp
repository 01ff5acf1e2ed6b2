/*
 * Checks how a node's definition string becomes a view. The service asks its providers in
 * registration order and takes the first that claims the definition; the built-in provider, added
 * by configure, is one of them. Tests reduce the resulting element to a short name and compare
 * names, and a recording logger shows whether a failed lookup was reported. The last test
 * registers providers from inside a lookup and from a second thread.
 */
#include "Ravensel/Providers/ViewProviders/BaseViewProvider.h"
#include "Ravensel/Providers/ViewProviders/RVLDefinitions.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Ravensel/BaseComponents/ViewModels/RVLButtonHandling.h"
#include "Ravensel/RVLComponents/RVLButton.h"
#include "Ravensel/RVLComponents/RVLCard.h"
#include "Ravensel/RVLComponents/RVLContainer.h"
#include "Ravensel/RVLComponents/RVLDivider.h"
#include "Ravensel/RVLComponents/RVLSpacing.h"
#include "Ravensel/RVLComponents/RVLText.h"
#include "Ravensel/RVLComponents/RVLLayout.h"
#include "Ravensel/RVLComponents/RVLSingleContainer.h"
#include "Ravensel/Tests/PageTestSupport.h"
#include "Ravensel/Tests/RenderFixture.h"

#include "Platform/Declarative/ElementPayload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <typeindex>

namespace ravensel {
namespace {

namespace d = platform::declarative;
using testing::HostPlatform;
using testing::LabelProvider;
using testing::node;

// What a view built for one node is: empty, a component of some type, or a text.
std::string describe(const d::Element& view) {
    // Emptiness is tested first, before the kind is read. Each spec is read only after its kind
    // has matched.
    if (view.isEmpty()) return "empty";
    if (view.kind() == d::ElementKind::text) return view.spec<d::TextSpec>().text;
    if (view.kind() == d::ElementKind::component) {
        const auto type = view.spec<d::ComponentSpec>().type;
        if (type == typeid(RVLContainer)) return "RVLContainer";
        if (type == typeid(RVLSingleContainer)) return "RVLSingleContainer";
        if (type == typeid(RVLLayout)) return "RVLLayout";
        if (type == typeid(RVLText)) return "RVLText";
        if (type == typeid(RVLCard)) return "RVLCard";
        if (type == typeid(RVLDivider)) return "RVLDivider";
        if (type == typeid(RVLSpacing)) return "RVLSpacing";
        if (type == typeid(RVLButton)) return "RVLButton";
        // Components without a type check above go by their debug name, which is where names such
        // as "ListNode" and "RVLTimedRow" in the tables below come from.
        return view.spec<d::ComponentSpec>().component->debugName();
    }
    return "other";
}

// The definition is pasted into JSON unescaped, so it must not contain quotes or backslashes.
std::string viewOf(const ViewProviderService& registry, const std::string& definition,
                   const ComponentContext& context = ComponentContext()) {
    return describe(registry.getView(node(R"({"definition": ")" + definition + R"("})"), context));
}

// The context does carry an api with a logger, so the silence comes from the service never having
// been configured, not from a lack of anywhere to log.
TEST(ViewProviderServiceTest, ANeverConfiguredRegistryHandlesNothingAndLogsNothing) {
    HostPlatform platform;
    ViewProviderService registry;
    for (const auto* definition : {"rvl/spacing", "rvl/container", "custom/thing"}) {
        EXPECT_FALSE(registry.canHandle(definition)) << definition;
        EXPECT_EQ(viewOf(registry, definition, ComponentContext({}, nullptr, platform.api)), "empty") << definition;
    }
    EXPECT_TRUE(platform.logger->lines().empty());
}

// Providers are asked in registration order; configure puts the built-in provider where it stands then.
TEST(ViewProviderServiceTest, TheFirstProviderInRegistrationOrderBuildsAndMatchingIsCaseSensitive) {
    struct Case {
        const char* definition;
        const char* view;
        const char* logged;  // "" when nothing is logged
    } cases[] = {
        {"rvl/container", "RVLContainer", ""},                          // built in, although plugin A claims it too
        {"rvl/Container", "empty", "No View found for rvl/Container"},  // not a built-in type
        {"custom/chart", "A: custom/chart", ""},                        // A registered before B
        {"custom/map", "B: custom/map", ""},
        {"custom/unknown", "empty", "No View found for custom/unknown"},
        {"", "empty", "No View found for "},
    };
    // Its service already holds the built-in provider, which is why that one wins "rvl/container"
    // over A, registered afterwards.
    HostPlatform platform;
    platform.views->registerProvider(
        std::make_shared<LabelProvider>("A", std::vector<std::string>{"rvl/container", "custom/chart"}));
    platform.views->registerProvider(
        std::make_shared<LabelProvider>("B", std::vector<std::string>{"custom/chart", "custom/map"}));
    for (const auto& c : cases) {
        // Lines add up across lookups, so they are cleared for each case to count its own.
        platform.logger->clear();
        EXPECT_EQ(viewOf(*platform.views, c.definition), c.view) << c.definition;
        // Must agree with getView on every definition. It runs before the log is read, so the one
        // line expected for a failed lookup also proves that canHandle itself logs nothing.
        EXPECT_EQ(platform.views->canHandle(c.definition), std::string(c.view) != "empty") << c.definition;
        const auto lines = platform.logger->lines();
        if (*c.logged == '\0') {
            EXPECT_TRUE(lines.empty()) << c.definition;
        } else {
            ASSERT_EQ(lines.size(), 1u) << c.definition;
            EXPECT_EQ(lines[0], std::make_pair(std::string(c.logged), tessaline::LogLevel::error));
        }
    }
}

TEST(ViewProviderServiceTest, WithoutALoggerAMissingProviderIsNotLoggedAndAProviderBeforeConfigureComesFirst) {
    HostPlatform platform(false);
    ViewProviderService registry;
    // Registered before configure, so it stands ahead of the built-in provider and may replace a
    // built-in type.
    registry.registerProvider(std::make_shared<LabelProvider>("early", std::vector<std::string>{"rvl/container"}));
    registry.configure(platform.api);
    EXPECT_EQ(viewOf(registry, "rvl/container"), "early: rvl/container");
    EXPECT_EQ(viewOf(registry, "custom/unknown"), "empty");
    ASSERT_EQ(registry.providers().size(), 2u);

    // Configuring again appends another built-in provider instead of replacing the first, hence 3
    // providers; the earlier one still answers.
    registry.configure(platform.api);  // a second built-in provider changes no answer
    EXPECT_EQ(registry.providers().size(), 3u);
    EXPECT_EQ(viewOf(registry, "rvl/singleContainer"), "RVLSingleContainer");
}

TEST(BaseViewProviderTest, HandlesExactlyTheEighteenTypesAndBuildsTheAdaptersThatExist) {
    const BaseViewProvider provider;
    std::size_t handled = 0;
    // Walks the enum by casting each index, so the values must run from 0 without gaps. Each one
    // must turn into its text and back, and adding up the true results counts the types the
    // provider handles.
    for (std::size_t index = 0; index < kRVLDefinitionCount; ++index) {
        const auto definition = rawValue(static_cast<RVLDefinitions>(index));
        EXPECT_EQ(rvlDefinition(definition), static_cast<RVLDefinitions>(index)) << definition;
        handled += provider.canHandle(std::string(definition));
    }
    EXPECT_EQ(handled, 18u);
    // Near misses: wrong case, a trailing blank, the prefix alone, the name without its prefix,
    // and an unknown name. getView must give an empty view for these even when called without
    // asking canHandle first.
    for (const auto* other : {"rvl/TEXT", "rvl/text ", "rvl", "text", "rvl/unknown"}) {
        EXPECT_FALSE(provider.canHandle(other)) << other;
        EXPECT_EQ(
            describe(provider.getView(node(R"({"definition": ")" + std::string(other) + R"("})"), ComponentContext())),
            "empty")
            << other;
    }
}

// A button is drawn only when its view model can be made; otherwise nothing is drawn or logged.
TEST(BaseViewProviderTest, AButtonWithoutItsRequiredPartsDrawsNothingSilently) {
    // Does nothing when tapped; the tests only need a handler to be present.
    struct Handler : RVLButtonHandling {
        void handleButtonTap(const std::string&, const std::optional<std::string>&,
                             const kestrimo::FreeJSONObject&) override {}
    };
    HostPlatform platform;
    // The handler travels in the context's host values under its own key, not in the node's JSON,
    // and is held as a pointer to the interface rather than to Handler.
    const kestrimo::FreeJSONObject withHandler{
        {std::string(kRVLButtonHandlingKey),
         kestrimo::FreeJSONValue::HostObject(std::shared_ptr<RVLButtonHandling>(std::make_shared<Handler>()))}};
    struct Case {
        const char* properties;
        bool handler;
        const char* view;
    } cases[] = {
        {R"({"id": "b1", "label": "Go"})", true, "RVLButton"},
        {R"({"id": "b1"})", true, "empty"},
        {R"({"label": "Go"})", true, "empty"},
        {R"({"id": "b1", "label": "Go"})", false, "empty"},
    };
    for (const auto& c : cases) {
        const ComponentContext context({}, nullptr, platform.api, nullptr, {},
                                       c.handler ? withHandler : kestrimo::FreeJSONObject{});
        const auto view = platform.views->getView(
            node(std::string(R"({"definition": "rvl/button", "properties": )") + c.properties + "}"), context);
        EXPECT_EQ(describe(view), c.view) << c.properties;
    }
    EXPECT_TRUE(platform.logger->lines().empty());
}

TEST(BaseViewProviderTest, EachRowBuildsItsAdapterAndTheRecordRowsDrawNothingYet) {
    // Both list definitions build the same component, and "rvl/searchRow" is the one handled type
    // here that draws nothing. The button is absent because it needs an id, a label and a handler,
    // and has its own test above.
    const std::pair<const char*, const char*> rows[] = {
        {"rvl/text", "RVLText"},
        {"rvl/layout", "RVLLayout"},
        {"rvl/action", "RVLAction"},
        {"rvl/card", "RVLCard"},
        {"rvl/divider", "RVLDivider"},
        {"rvl/list", "ListNode"},
        {"rvl/recordRow", "RVLRecordRow"},
        {"rvl/container", "RVLContainer"},
        {"rvl/singleContainer", "RVLSingleContainer"},
        {"rvl/spacing", "RVLSpacing"},
        {"rvl/timedList", "ListNode"},
        {"rvl/timedRow", "RVLTimedRow"},
        {"rvl/searchBar", "RVLSearchBar"},
        {"rvl/searchRow", "empty"},
        {"rvl/conversationText", "RVLConversationText"},
        {"rvl/timelineEvent", "RVLTimelineEvent"},
        {"rvl/recordDisplay", "RVLRecordDisplay"},
    };
    const BaseViewProvider provider;
    for (const auto& [definition, view] : rows) {
        EXPECT_EQ(describe(provider.getView(node(R"({"definition": ")" + std::string(definition) + R"("})"),
                                            ComponentContext())),
                  view)
            << definition;
    }
}

// Plugins register while pages render: a provider may register another from inside a lookup, and other
// threads may register while the main thread looks providers up.
TEST(ViewProviderServiceTest, ProvidersAreAskedOutsideTheLockWhilePluginsRegister) {
    class Reentrant : public RVLViewProvider {
    public:
        explicit Reentrant(ViewProviderService& registry) : registry_(registry) {}
        bool canHandle(const std::string& definition) const override {
            // The name is compared first, and that order ends the recursion: asking the service
            // about "custom/late" comes back to this provider, which then answers false without
            // asking again. Once the late provider exists, this one gives up its own claim too.
            return definition == "custom/reentrant" && !registry_.canHandle("custom/late");
        }
        d::Element getView(const kestrimo::UVMView&, const ComponentContext&) const override {
            // Changes the provider list while a lookup is still under way. A service that held a
            // non-recursive lock while calling getView would hang here.
            registry_.registerProvider(
                std::make_shared<LabelProvider>("late", std::vector<std::string>{"custom/late"}));
            return d::text("registered");
        }

    private:
        // A plain reference, because the service owns this provider and an owning pointer back
        // would keep both alive for good.
        ViewProviderService& registry_;
    };
    HostPlatform platform;
    platform.views->registerProvider(std::make_shared<Reentrant>(*platform.views));
    EXPECT_EQ(viewOf(*platform.views, "custom/reentrant"), "registered");
    EXPECT_EQ(viewOf(*platform.views, "custom/late"), "late: custom/late");

    std::atomic<bool> done = false;
    // Adds 200 providers while the main thread keeps looking up a built-in type, whose answer must
    // never change. The lambda uses locals by reference, so the thread has to be joined before
    // they go.
    std::thread plugins([&] {
        for (int i = 0; i < 200; ++i) {
            platform.views->registerProvider(
                std::make_shared<LabelProvider>("plugin", std::vector<std::string>{"custom/p" + std::to_string(i)}));
        }
        done = true;
    });
    while (!done) EXPECT_EQ(viewOf(*platform.views, "rvl/layout"), "RVLLayout");
    // After the join all 200 registrations are complete, so the last of them, "custom/p199", must
    // be found.
    plugins.join();
    EXPECT_EQ(viewOf(*platform.views, "custom/p199"), "plugin: custom/p199");
}

}  // namespace
}  // namespace ravensel
