// The recently viewed records of one object type, on a white card over `backgroundColor`: the loading
// skeleton (with an "error" alert while the first load has failed), the empty state with retry, or one row
// per record (its name over its id, or its id alone) leading to the record's quick actions. Every
// appearance, retry and pull to refresh starts a new load.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/Providers/RecordBrowsingProviders.h"

#include <memory>
#include <string>

namespace tessaline {
class PlatformAPI;
}

namespace tarvelle {

class TARVELLE_EXPORT MRUListView : public platform::declarative::Component {
public:
    MRUListView(kestrimo::UVMView model, std::shared_ptr<tessaline::PlatformAPI> platformAPI, std::string apiName,
                std::string label, std::string labelPlural, platform::ui::Color backgroundColor,
                RecordBrowsingProviders providers)
        : model(std::move(model)),
          platformAPI(std::move(platformAPI)),
          apiName(std::move(apiName)),
          label(std::move(label)),
          labelPlural(std::move(labelPlural)),
          backgroundColor(backgroundColor),
          providers(std::move(providers)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const std::shared_ptr<tessaline::PlatformAPI> platformAPI;
    const std::string apiName;
    const std::string label;
    const std::string labelPlural;
    const platform::ui::Color backgroundColor;
    const RecordBrowsingProviders providers;
};

}  // namespace tarvelle
