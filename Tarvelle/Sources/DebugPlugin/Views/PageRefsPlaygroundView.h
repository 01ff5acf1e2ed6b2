// The page-reference playground screen: an editor of page-reference JSON checked as it is typed (the
// parse failure below it), "prime" (enabled for any parsed list; its status lines accumulate below) and
// "navigate" (enabled for exactly one page reference: closes the screen, then opens the destination
// 250 ms later), the network traffic logger's switches, and the additional locale of a prime.
//
// Each appearance of the editor with `pageRefJson` replaces the text with it. Prime status lines arrive
// on the prefetch service's thread and are appended on the main queue, in order.
//
// Thread safety: a value; its body and actions run on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Tarvelle/Export.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvelle {

class DebugPluginModel;
class NetworkMonitor;

class TARVELLE_EXPORT PageRefsPlaygroundView : public platform::declarative::Component {
public:
    static constexpr const char* kLogType = "Tarvelle/PageRefPlaygroundView";
    // The example quick-action page reference (181 bytes, no final line feed).
    static const std::string kExamplePageRef;

    PageRefsPlaygroundView(kestrimo::UVMView model, std::shared_ptr<NetworkMonitor> networkMonitor,
                           std::shared_ptr<DebugPluginModel> debugPluginModel, std::optional<std::string> pageRefJson,
                           std::function<void()> dismiss)
        : model(std::move(model)),
          networkMonitor(std::move(networkMonitor)),
          debugPluginModel(std::move(debugPluginModel)),
          pageRefJson(std::move(pageRefJson)),
          dismiss(std::move(dismiss)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const kestrimo::UVMView model;
    const std::shared_ptr<NetworkMonitor> networkMonitor;
    const std::shared_ptr<DebugPluginModel> debugPluginModel;
    const std::optional<std::string> pageRefJson;
    const std::function<void()> dismiss;
};

}  // namespace tarvelle
