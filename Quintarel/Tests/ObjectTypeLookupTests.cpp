/*
 * Checks how one object type's info is put together from two separate metadata requests, one for
 * presentation and one for layout. A held metadata service stores both completions, and the test
 * then releases them from another thread in a chosen order, so the result must not depend on which
 * answer comes first. The lookup has to ask for both before `answer` is called. A second test
 * covers providers that have no usable metadata service, where the callback must run before the
 * call returns.
 */
#include "Hestrand/Classes/Services/HestrandServicing.h"
#include "Quintarel/Classes/Presentation/OfflineViewModelUtils.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quintarel {
namespace {

using PresentationMap = std::map<std::string, hestrand::ObjectPresentationInfo>;
using LayoutMap = std::optional<std::map<std::string, hestrand::ObjectLayoutInfo>>;

// The metadata service as the lookup sees it: keeps both completions and answers them, from another
// thread, in the order the test asks for.
class HeldMetadataService : public hestrand::HestrandServicing {
public:
    // `layoutFirst` fixes the order in which `answer` releases the two completions.
    HeldMetadataService(PresentationMap presentation, LayoutMap layout, bool layoutFirst)
        : presentation_(std::move(presentation)), layout_(std::move(layout)), layoutFirst_(layoutFirst) {}

    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    void objectPresentationInfoForIds(const std::vector<std::string>&, PresentationCompletion completion) override {
        // The requests by id and for compact layouts complete at once with nothing and are not
        // recorded, so they cannot hold up a lookup.
        completion({});
    }
    void objectPresentationInfoForApiNames(const std::vector<std::string>& apiNames,
                                           PresentationCompletion completion) override {
        askedFor.push_back(apiNames);
        // Kept instead of called, which lets the test check that the lookup stays silent until
        // both answers are in.
        presentationCompletion_ = std::move(completion);
    }
    void objectLayoutInfoForApiNames(const std::vector<std::string>& apiNames, LayoutCompletion completion) override {
        askedFor.push_back(apiNames);
        layoutCompletion_ = std::move(completion);
    }
    void objectCompactLayoutInfoForApiNames(const std::vector<std::string>&, CompactLayoutCompletion completion) override {
        completion(std::nullopt);
    }

    // Call this after both requests have been made, since it invokes the stored completions. They
    // run on a new thread, and the join means both have returned when this method does.
    void answer() {
        std::thread([this] {
            if (layoutFirst_) layoutCompletion_(layout_);
            presentationCompletion_(presentation_);
            if (!layoutFirst_) layoutCompletion_(layout_);
        }).join();
    }

    // Both kinds of request land in this one list, so its length shows that two were made, but not
    // which came first.
    std::vector<std::vector<std::string>> askedFor;

private:
    PresentationMap presentation_;
    LayoutMap layout_;
    bool layoutFirst_;
    PresentationCompletion presentationCompletion_;
    LayoutCompletion layoutCompletion_;
};

hestrand::ObjectPresentationInfo presentation(std::optional<std::string> icon, std::optional<std::string> color,
                                              std::optional<std::string> plural, bool createable) {
    hestrand::ObjectPresentationInfo info;
    info.typePresentationInfo.smallIconUrl = std::move(icon);
    info.typePresentationInfo.color = std::move(color);
    info.typePresentationInfo.labelPlural = std::move(plural);
    info.typePresentationInfo.createable = createable;
    // Matches no expected value, so using the singular label in place of the plural one would fail
    // the comparison.
    info.typePresentationInfo.label = "ignored";
    return info;
}

// The lookup needs just the service provider here; the other services are null, and the user is
// filler.
std::shared_ptr<tessaline::PlatformAPI> apiWith(std::shared_ptr<tessaline::ServiceProvider> provider) {
    return std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u", "U", std::nullopt, std::nullopt), nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, std::move(provider));
}

TEST(ObjectTypeLookupTest, BuildsTheInfoFromBothAnswersInEitherOrder) {
    const hestrand::ObjectLayoutInfo layout{"Account", {{"Name", "Name", std::nullopt, "Account.Name"}}};
    const auto complete = presentation("https://i/a.png", "7F8DE1", "Accounts", true);
    struct Case {
        const char* name;
        PresentationMap presentation;
        LayoutMap layout;
        ObjectTypeInfo expected;
    };
    // Presentation is taken as a whole or not at all: with the plural label missing, the icon and
    // colour are dropped too and createable becomes false, while the layout stays. A failed layout
    // in turn leaves the presentation intact. Answers are matched by API name, so an entry for
    // "Contact" adds nothing to "Account", which still gets an info with empty texts.
    const std::vector<Case> cases = {
        {"both complete", {{"Account", complete}}, {{{"Account", layout}}},
         {"Account", "https://i/a.png", "7F8DE1", "Accounts", layout, true}},
        {"no plural label", {{"Account", presentation("https://i/a.png", "7F8DE1", std::nullopt, true)}},
         {{{"Account", layout}}}, {"Account", "", "", "", layout, false}},
        {"failed layout", {{"Account", complete}}, std::nullopt,
         {"Account", "https://i/a.png", "7F8DE1", "Accounts", std::nullopt, true}},
        {"answers for another type", {{"Contact", complete}}, {{{"Contact", layout}}},
         {"Account", "", "", "", std::nullopt, false}},
        {"nothing usable", {}, {{}}, {"Account", "", "", "", std::nullopt, false}},
    };
    for (const auto& c : cases) {
        for (const bool layoutFirst : {false, true}) {
            auto service = std::make_shared<HeldMetadataService>(c.presentation, c.layout, layoutFirst);
            auto registry = std::make_shared<testsupport::ServiceRegistry>();
            registry->add(tessaline::ServiceIdentifier("Hestrand", 1), service);
            std::promise<std::optional<ObjectTypeInfo>> result;
            // Counts calls made on the answering thread, hence atomic. A second call would also
            // make `set_value` throw.
            std::atomic<int> calls = 0;
            OfflineViewModelUtils(apiWith(registry)).loadObjectTypeInfo("Account", [&](auto info) {
                ++calls;
                result.set_value(std::move(info));
            });
            // Both requests go out before either is answered, each for the single type.
            EXPECT_EQ(service->askedFor, (std::vector<std::vector<std::string>>{{"Account"}, {"Account"}})) << c.name;
            // Nothing may be reported before the metadata service has answered.
            EXPECT_EQ(calls.load(), 0) << c.name;
            service->answer();
            auto future = result.get_future();
            // The wait is bounded, so a lookup that never reports fails this test instead of
            // hanging it.
            ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.name;
            EXPECT_EQ(future.get(), c.expected) << c.name << (layoutFirst ? ", layout first" : "");
            EXPECT_EQ(calls.load(), 1);
        }
    }
}

TEST(ObjectTypeLookupTest, WithoutTheMetadataServiceAnswersNothingAtOnce) {
    // A valid service of the wrong kind, registered under the identifier the lookup asks for.
    // Finding something there is not enough; it must also be a `HestrandServicing`.
    class Unrelated : public tessaline::Service {
    public:
        void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    };
    auto empty = std::make_shared<testsupport::ServiceRegistry>();
    auto wrongKind = std::make_shared<testsupport::ServiceRegistry>();
    wrongKind->add(tessaline::ServiceIdentifier("Hestrand", 1), std::make_shared<Unrelated>());
    // No provider at all, a provider without the service, and a provider with the wrong kind of
    // service must behave alike.
    const std::shared_ptr<tessaline::ServiceProvider> providers[] = {nullptr, empty, wrongKind};
    for (const auto& provider : providers) {
        int calls = 0;
        OfflineViewModelUtils(apiWith(provider)).loadObjectTypeInfo("Account", [&](auto info) {
            ++calls;
            EXPECT_FALSE(info);
        });
        // Read without any wait or lock: the callback has to run on this thread, once, inside the
        // call.
        EXPECT_EQ(calls, 1);
    }
}

}  // namespace
}  // namespace quintarel
