// Helpers of the page controller's tests: page references from JSON text, and a quick action service
// that answers at once with fixed actions.
#pragma once

#include "Pellimore/Services/QuickActionService/QuickActionServicing.h"
#include "Platform/Foundation/JSON.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/PageReferenceRepresentable.h"
#include "Tessaline/QuickAction.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace nolvaren::testing {

// The page reference that `json` describes. Throws std::invalid_argument when it describes none.
inline tessaline::PageReference pageReference(const std::string& json) {
    auto destination = tessaline::DestinationFactory::create(json, std::nullopt, std::nullopt);
    auto representable = dynamic_cast<const tessaline::PageReferenceRepresentable*>(destination.get());
    if (!representable) throw std::invalid_argument("no page reference: " + json);
    return representable->pageReference();
}

// A view page of the record 001A.
inline const char* const kAccountView =
    R"({"type":"standard__quickAction","attributes":{"actionName":"Account.view"},"state":{"recordId":"001A","objectApiName":"Account"}})";

// Answers every fetch at once with these actions for "Account", not from the cache.
class FixedQuickActions : public pellimore::QuickActionServicing {
public:
    explicit FixedQuickActions(std::vector<std::string> names) : names_(std::move(names)) {}
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
    void fetchQuickActions(const std::vector<std::string>&, pellimore::QuickActionRequestType, bool,
                           Callback callback) override {
        pellimore::QuickActionFetchResult result;
        for (const auto& name : names_) {
            result.quickActions["Account"].emplace_back(name, platform::foundation::JSON{{"label", name}}, std::nullopt,
                                                        std::nullopt, std::nullopt);
        }
        callback(platform::foundation::Result<pellimore::QuickActionFetchResult>::success(std::move(result)));
    }

private:
    std::vector<std::string> names_;
};

}  // namespace nolvaren::testing
