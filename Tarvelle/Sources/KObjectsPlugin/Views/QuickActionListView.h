// The quick actions of one record: a header for the record, then the loading skeleton, the actions (pull
// to refresh) or the empty state with retry. Tapping an action launches its "standard__quickAction" page
// reference through the plugin's navigation; the trailing swipe "Page Ref Playground" opens the
// page-reference playground with that page reference instead. Every appearance starts a fetch.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/MruRecord.h"
#include "Tarvelle/Sources/KObjectsPlugin/Models/QuickAction.h"
#include "Tarvelle/Sources/Providers/RecordBrowsingProviders.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaline {
class PlatformAPI;
}

namespace tarvelle {

class TARVELLE_EXPORT QuickActionListView : public platform::declarative::Component {
public:
    static constexpr const char* kLogType = "Tarvelle/QuickActionListView";

    QuickActionListView(kestrimo::UVMView model, std::shared_ptr<tessaline::PlatformAPI> platformAPI, MruRecord record,
                        std::string kobjectLabel, std::string kobjectLabelPlural, std::string kobjectApiName,
                        platform::ui::Color backgroundColor, RecordBrowsingProviders providers)
        : model(std::move(model)),
          platformAPI(std::move(platformAPI)),
          record(std::move(record)),
          kobjectLabel(std::move(kobjectLabel)),
          kobjectLabelPlural(std::move(kobjectLabelPlural)),
          kobjectApiName(std::move(kobjectApiName)),
          backgroundColor(backgroundColor),
          providers(std::move(providers)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The pretty-printed page reference of `quickAction` on `record`: the empty text when it cannot be
    // written, none when it cannot be pretty-printed.
    static std::optional<std::string> getPageRefJson(const QuickAction& quickAction, const MruRecord& record);
    // `json` pretty-printed; none (and "Error formatting JSON: ..." on the standard output) when it is not JSON
    // or nests deeper than kMaxJSONDepth.
    static std::optional<std::string> formatJSONString(const std::string& json);
    // Hands the action's destination to the platform API's navigation (not replacing); logs and does
    // nothing when there is no page reference, destination or navigation.
    void navigateToQuickAction(const QuickAction& quickAction, const MruRecord& record) const {
        navigateToQuickAction(platformAPI, quickAction, record);
    }
    static void navigateToQuickAction(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI,
                                      const QuickAction& quickAction, const MruRecord& record);

    const kestrimo::UVMView model;
    const std::shared_ptr<tessaline::PlatformAPI> platformAPI;
    const MruRecord record;
    const std::string kobjectLabel;
    const std::string kobjectLabelPlural;
    const std::string kobjectApiName;
    const platform::ui::Color backgroundColor;
    const RecordBrowsingProviders providers;
};

}  // namespace tarvelle
