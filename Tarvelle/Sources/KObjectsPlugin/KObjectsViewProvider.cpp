/*
 * Maps two view definitions to record browsing screens. canHandle and getView compare against the
 * same constants, so a new definition has to be added to both. Whatever getView cannot build
 * becomes an empty view, not an error.
 */
#include "Tarvelle/Sources/KObjectsPlugin/KObjectsViewProvider.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/KObjectsListView.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/RVLRowView.h"
#include "Tarvelle/Sources/Providers/RecordBrowsingProviders.h"

namespace tarvelle {

namespace d = platform::declarative;

bool KObjectsViewProvider::canHandle(const std::string& definition) const {
    return definition == kListDefinition || definition == kRowDefinition;
}

d::Element KObjectsViewProvider::getView(const kestrimo::UVMView& model,
                                         const ravensel::ComponentContext& componentContext) const {
    // This check precedes the choice of definition, so a row also needs a platform API although
    // only the list is handed it.
    if (!componentContext.platformAPI) {
        AppLogger::log("Could not obtain platformAPI.", LogType::error, kLogType);
        return d::empty();
    }
    if (model.definition == kListDefinition) {
        return d::component<KObjectsListView>(model, componentContext.platformAPI, RecordBrowsingProviders::defaults());
    }
    if (model.definition == kRowDefinition && componentContext.record) {
        return d::component<RVLRowView>(*componentContext.record);
    }
    // Reached by a row without a record and by a definition that canHandle refuses.
    return d::empty();
}

}  // namespace tarvelle
