// The object type list ("kobjects/list"): the types the view model shows, searchable by name (blanks
// removed) or label (as typed), both ignoring case; pull to refresh; each row is the node's row template
// (its first child) rendered for that type, and leads to the recently viewed records of the type.
//
// Shows the loading skeleton while the node has no row template or nothing is ready, the empty state
// (with retry) when there is no type, and the search's empty state (no retry) when nothing matches. The rows
// are made on demand: the list builds those its window shows. Every appearance runs a full fetch. The view
// model lives as long as the screen.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/KObject.h"
#include "Tarvelle/Sources/Providers/RecordBrowsingProviders.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {
class PlatformAPI;
}

namespace tarvelle {

class TARVELLE_EXPORT KObjectsListView : public platform::declarative::Component {
public:
    static constexpr const char* kDefaultBackgroundColor = "#F3F2F2";

    KObjectsListView(kestrimo::UVMView model, std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                     RecordBrowsingProviders providers)
        : model(std::move(model)), platformAPI(std::move(platformAPI)), providers(std::move(providers)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The types of `kobjects` that match `searchText`, in their order (all of them for an empty text).
    static std::vector<KObject> filteredKobjects(const std::vector<KObject>& kobjects, const std::string& searchText);
    // The node's first child, or none when it has no components list (or an empty one).
    static std::optional<kestrimo::UVMView> getRowView(const kestrimo::UVMView& model);
    // The node's text property "backgroundColor" as a hexadecimal colour, else #F3F2F2.
    static platform::ui::Color getBackgroundColor(const kestrimo::UVMView& model);
    // The row record of one type: main line the plural label; second line the API name when it is not the
    // label without blanks.
    ravensel::ComponentContext getComponentContext(const KObject& record) const;

    const kestrimo::UVMView model;
    const std::shared_ptr<tessaline::PlatformAPI> platformAPI;
    const RecordBrowsingProviders providers;
};

}  // namespace tarvelle
