/*
 * Narrows a list of destinations to those that convert to runtime page references and passes them
 * on as one batch. The completion is either called at once or moved into the prefetch callback,
 * never both.
 */
#include "Nolvaren/Classes/Domain/VSDKQuickActionPrimer.h"

#include "Nolvaren/Classes/Domain/Data/PageRefPrefetcher.h"
#include "Nolvaren/Classes/Domain/DestinationVSDKPageRef.h"
#include "Tessaline/PageReferenceRepresentable.h"

namespace nolvaren {

namespace {

using platform::foundation::Result;

// The list must not be empty, since front() needs an element; prime tests that first. A first
// destination that is no page reference gives false, so the list still goes to conversion.
bool startsWithOtherPageType(const std::vector<tessaline::AnyDestination>& destinations) {
    const auto* first = destinations.front().as<tessaline::PageReferenceRepresentable>();
    return first && first->pageReference().type() != "standard__quickAction";
}

}  // namespace

VSDKQuickActionPrimer::VSDKQuickActionPrimer(std::shared_ptr<tessaline::ServiceProvider> serviceProvider,
                                             std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider)
    : pageRefPrefetcher_(
          std::make_shared<PageRefPrefetcher>(std::move(serviceProvider), std::move(o11yChildContextProvider))) {}

void VSDKQuickActionPrimer::prime(const std::vector<tessaline::AnyDestination>& destinations,
                                  const std::optional<std::string>& transactionID, Completion completion) {
    if (destinations.empty() || startsWithOtherPageType(destinations)) {
        completion(Result<void>::success());
        return;
    }
    std::vector<corvessa::PageRef> pageRefs;
    // Empty entries and those that do not convert are skipped silently; when none converts, the
    // prefetcher gets an empty list.
    for (const auto& destination : destinations)
        if (destination)
            if (auto pageRef = convertToVSDKPageRef(*destination)) pageRefs.push_back(std::move(*pageRef));
    // The callback owns the completion and does not capture the primer.
    pageRefPrefetcher_->prefetchPageRefs(
        std::move(pageRefs), transactionID, [completion = std::move(completion)](std::optional<PageRefPrefetcherError> error) {
            completion(error ? Result<void>::failure(platform::foundation::makeError(std::move(*error)))
                             : Result<void>::success());
        });
}

}  // namespace nolvaren
