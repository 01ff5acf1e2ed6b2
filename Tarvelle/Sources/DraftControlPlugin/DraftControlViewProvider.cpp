/*
 * Chooses a draft screen by its definition string and builds it from the component context. The
 * list and the controls each receive a DraftModel, the row only a record, and the rebootstrap
 * screen a VSDKModel.
 */
#include "Tarvelle/Sources/DraftControlPlugin/DraftControlViewProvider.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/DraftModel.h"
#include "Tarvelle/Sources/DraftControlPlugin/Model/VSDKModel.h"
#include "Tarvelle/Sources/DraftControlPlugin/Views/DraftControlView.h"
#include "Tarvelle/Sources/DraftControlPlugin/Views/DraftsListView.h"
#include "Tarvelle/Sources/DraftControlPlugin/Views/RebootstrapView.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/RVLRowView.h"

namespace tarvelle {

namespace d = platform::declarative;

// These strings must match the branches of getView: a definition added only here would be accepted
// and then drawn as the empty view.
bool DraftControlViewProvider::canHandle(const std::string& definition) const {
    return definition == "testharness/draftsList" || definition == "testharness/draftItemRow" ||
           definition == "testharness/draftControl" || definition == "testharness/rebootstrap";
}

d::Element DraftControlViewProvider::getView(const kestrimo::UVMView& model,
                                             const ravensel::ComponentContext& componentContext) const {
    const auto& platformAPI = componentContext.platformAPI;
    // Checked ahead of the definition, so a row also comes out empty without the platform API,
    // though it uses only its record.
    if (!platformAPI) {
        AppLogger::log("Could not obtain platformAPI.", LogType::error, kLogType);
        return d::empty();
    }
    // Only the two screens that read the queue get a model: a model per list row would subscribe to the
    // draft manager and read the whole queue once per row.
    if (model.definition == "testharness/draftsList") {
        return d::component<DraftsListView>(model, platformAPI, DraftModel::make(platformAPI));
    }
    // Drawn from the context's record alone, with no draft model behind it.
    if (model.definition == "testharness/draftItemRow") {
        return componentContext.record ? d::component<RVLRowView>(*componentContext.record) : d::empty();
    }
    if (model.definition == "testharness/draftControl") {
        return d::component<DraftControlView>(model, DraftModel::make(platformAPI));
    }
    if (model.definition == "testharness/rebootstrap") {
        return d::component<RebootstrapView>(std::make_shared<VSDKModel>(platformAPI));
    }
    // Covers callers that ask for a definition canHandle would refuse.
    return d::empty();
}

}  // namespace tarvelle
