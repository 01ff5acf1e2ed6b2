/*
 * Gathers what the screens need to know about one record type. Two requests to the Hestrand
 * service, one for presentation and one for layout, fill a shared ObjectTypeInfo, and a dispatch
 * group delivers it once both have answered. Answers lacking the type leave the initial values, so
 * the caller may receive a partly filled info.
 */
#include "Quintarel/Classes/Presentation/OfflineViewModelUtils.h"

#include "Hestrand/Classes/Services/HestrandServicing.h"
#include "Platform/Dispatch/DispatchGroup.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Tessaline/ServiceProvider.h"

namespace quintarel {

using platform::dispatch::DispatchGroup;
using platform::dispatch::DispatchQueue;
using platform::dispatch::QualityOfService;

namespace {

// Null when there is no service provider or it has no such service.
std::shared_ptr<hestrand::HestrandServicing> hestrandService(const tessaline::PlatformAPI& api) {
    const auto& provider = api.serviceProvider();
    if (!provider) return nullptr;
    return provider->service<hestrand::HestrandServicing>(tessaline::ServiceIdentifier("Hestrand", 1));
}

// Takes the icon URL, colour, plural label and create permission only when all three texts are there.
void applyPresentation(ObjectTypeInfo& info, const std::map<std::string, hestrand::ObjectPresentationInfo>& answer) {
    const auto found = answer.find(info.apiName);
    if (found == answer.end()) return;
    const auto& presentation = found->second.typePresentationInfo;
    if (!presentation.smallIconUrl || !presentation.color || !presentation.labelPlural) return;
    info.iconURL = *presentation.smallIconUrl;
    info.color = *presentation.color;
    info.labelPlural = *presentation.labelPlural;
    info.createable = presentation.createable;
}

// A missing answer or type leaves layOutInfo untouched.
void applyLayout(ObjectTypeInfo& info, const std::optional<std::map<std::string, hestrand::ObjectLayoutInfo>>& answer) {
    if (!answer) return;
    const auto found = answer->find(info.apiName);
    if (found != answer->end()) info.layOutInfo = found->second;
}

}  // namespace

OfflineViewModelUtils::OfflineViewModelUtils(std::shared_ptr<tessaline::PlatformAPI> api) : api_(std::move(api)) {}

void OfflineViewModelUtils::loadObjectTypeInfo(const std::string& recordType, Completion completion) const {
    const auto hestrand = hestrandService(*api_);
    if (!hestrand) {
        // Called at once on the caller's thread, whereas the normal result arrives on a global
        // queue.
        completion(std::nullopt);
        return;
    }
    // The two answers write disjoint fields; the notify block reads them after both have left.
    auto building = std::make_shared<ObjectTypeInfo>(ObjectTypeInfo{recordType, "", "", "", std::nullopt, false});
    auto group = std::make_shared<DispatchGroup>();
    // Both enters come before notify and the requests; otherwise an empty group, or a quick first
    // answer, could complete too early.
    group->enter();
    group->enter();
    group->notify(DispatchQueue::global(QualityOfService::userInitiated),
                  [building, completion = std::move(completion)] { completion(*building); });
    // Each callback must leave exactly once, even when its answer brought nothing, or the
    // completion would not run.
    hestrand->objectPresentationInfoForApiNames({recordType}, [building, group](const auto& answer) {
        applyPresentation(*building, answer);
        group->leave();
    });
    hestrand->objectLayoutInfoForApiNames({recordType}, [building, group](const auto& answer) {
        applyLayout(*building, answer);
        group->leave();
    });
}

}  // namespace quintarel
