// The "testharness/pagerefs" screen: one "prime-page-ref" button that opens the page-reference playground
// as a sheet, seeded with the example quick-action page reference (`pageRefJson` is not used).
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Tarvelle/Export.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvelle {

class DebugPluginModel;

class TARVELLE_EXPORT PageRefsView : public platform::declarative::Component {
public:
    PageRefsView(kestrimo::UVMView model, std::optional<std::string> pageRefJson,
                 std::shared_ptr<DebugPluginModel> debugPluginModel)
        : model(std::move(model)), pageRefJson(std::move(pageRefJson)), debugPluginModel(std::move(debugPluginModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const std::optional<std::string> pageRefJson;
    const std::shared_ptr<DebugPluginModel> debugPluginModel;
};

}  // namespace tarvelle
