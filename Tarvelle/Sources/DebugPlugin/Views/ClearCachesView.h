// The "testharness/clear_caches" screen: one button that starts the application's reset in place through
// the debug model, at once and without confirmation; each press starts one reset.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Tarvelle/Export.h"

#include <memory>

namespace tarvelle {

class DebugPluginModel;

class TARVELLE_EXPORT ClearCachesView : public platform::declarative::Component {
public:
    ClearCachesView(kestrimo::UVMView model, std::shared_ptr<DebugPluginModel> debugPluginModel)
        : model(std::move(model)), debugPluginModel(std::move(debugPluginModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const std::shared_ptr<DebugPluginModel> debugPluginModel;
};

}  // namespace tarvelle
