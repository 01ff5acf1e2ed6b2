/*
 * Turns a layout node's definition text into one of five offline components. canHandle answers
 * from a fixed table and getView repeats the same texts in its branches, so a definition added to
 * one must be added to the other. Whatever the definition, getView first needs the context to
 * yield a RequiredAPI and otherwise gives the empty view.
 */
#include "Quintarel/Classes/Presentation/Providers/PackletViewProvider.h"

#include "Platform/Declarative/Builders.h"
#include "Quintarel/Classes/Plugin/RequiredAPI.h"
#include "Quintarel/Classes/Presentation/ViewModels/PackletSearchListViewModel.h"
#include "Quintarel/Classes/Presentation/Views/Lists/PackletObjectsList.h"
#include "Quintarel/Classes/Presentation/Views/Lists/PackletRecordsList.h"
#include "Quintarel/Classes/Presentation/Views/Status/PackletStatusCard.h"
#include "Quintarel/Classes/Presentation/Views/Status/PackletSummaryCard.h"
#include "Ravensel/RVLComponents/RVLSearchList.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quintarel {

namespace {

namespace d = platform::declarative;

constexpr std::array<std::string_view, 5> kDefinitions{"packlet/objectList", "packlet/recordsList", "packlet/summary",
                                                       "packlet/status", "packlet/searchList"};

// The checked platform parts; nothing when the context lacks any of them.
std::optional<RequiredAPI> requiredAPI(const ravensel::ComponentContext& context) {
    if (!context.platformAPI) return std::nullopt;
    try {
        return RequiredAPI(context.platformAPI);
    } catch (const std::exception&) {
        // A part that RequiredAPI's constructor finds lacking is reported by exception; turning it
        // into nothing keeps it from leaving getView.
        return std::nullopt;
    }
}

}  // namespace

PackletViewProvider::PackletViewProvider(std::shared_ptr<PrimerViewModel> primerVM) : primerVM_(std::move(primerVM)) {}

bool PackletViewProvider::canHandle(const std::string& definition) const {
    return std::find(kDefinitions.begin(), kDefinitions.end(), definition) != kDefinitions.end();
}

d::Element PackletViewProvider::getView(const kestrimo::UVMView& model,
                                        const ravensel::ComponentContext& componentContext) const {
    // Checked ahead of the branches although only the summary card takes a value from it, so the
    // other four components are also empty when a part is lacking.
    const auto required = requiredAPI(componentContext);
    if (!required) return d::empty();
    const auto& definition = model.definition;
    if (definition == "packlet/objectList") return d::component<PackletObjectsList>(primerVM_, componentContext);
    if (definition == "packlet/recordsList")
        return d::component<PackletRecordsList>(model, componentContext, primerVM_);
    if (definition == "packlet/summary")
        return d::component<PackletSummaryCard>(required->quintarelPrimer, componentContext.platformAPI);
    if (definition == "packlet/status") return d::component<PackletStatusCard>(primerVM_);
    if (definition == "packlet/searchList") {
        // Made anew at each call: search text and results do not carry over from an earlier view,
        // while the recent picks return through the platform cache.
        auto search = std::make_shared<PackletSearchListViewModel>(model, componentContext, primerVM_);
        return d::component<ravensel::RVLSearchList>(model, componentContext, std::move(search));
    }
    return d::empty();
}

}  // namespace quintarel
