/*
 * Looks up a list's view provider once, at construction, and then uses it for every row. Each row
 * call puts its record into a copy of the shared context and asks the provider for the view;
 * without a provider the rows are empty.
 */
#include "Ravensel/Mapper/RowTemplate.h"

#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Providers/ViewProviders/ViewProviderService.h"
#include "Tessaline/Logger.h"
#include "Tessaline/PlatformAPI.h"

namespace ravensel {

namespace {

std::shared_ptr<const RVLViewProvider> providerOf(const kestrimo::UVMView& model, const ComponentContext& context) {
    const auto registry = UVMMap::registry(context);
    if (!registry) return nullptr;
    auto provider = registry->providerFor(model.definition);
    if (!provider) {
        const auto api = registry->platformAPI();
        if (api && api->logger()) api->logger()->log("No View found for " + model.definition, tessaline::LogLevel::error);
    }
    return provider;
}

}  // namespace

// The lookup reads the members through `this`, because the parameters of the same names are
// already moved from. It relies on provider_ being declared after model and context, as members
// are initialized in declaration order.
RowTemplate::RowTemplate(kestrimo::UVMView model, ComponentContext context)
    : model(std::move(model)), context(std::move(context)), provider_(providerOf(this->model, this->context)) {}

platform::declarative::Element RowTemplate::row(const RecordRepresentation& record) const {
    if (!provider_) return platform::declarative::Element();
    // The copy keeps one row's record out of the shared context and so out of the other rows.
    ComponentContext rowContext = context;
    rowContext.record = record;
    return provider_->getView(model, rowContext);
}

bool RowTemplate::hasSameInputs(const RowTemplate& other) const {
    return provider_ == other.provider_ && UVMMap::sameNode(model, other.model) && context == other.context;
}

}  // namespace ravensel
