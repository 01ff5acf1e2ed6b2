// The host's bridge plugins for the runtime plugin's hybrid container, fresh on every call, in this
// order: barcode scanner, biometrics, calendar, contacts, document scanner, geofencing, location, NFC.
// The contacts plugin presents without animation; the barcode and document scanners pass the animation
// flag through.
//
// Thread safety: main thread; keeps nothing between calls.
#pragma once

#include "Nolvaren/Classes/Domain/CumulexPluginManagingProtocol.h"
#include "Tarvelle/Export.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace evrander {
class CumulexNativeService;
}

namespace tarvelle {

class TARVELLE_EXPORT CumulexPluginManaging : public nolvaren::CumulexPluginManagingProtocol {
public:
    std::vector<std::shared_ptr<outside::cumulex::Plugin>> getPlugins(std::shared_ptr<evrander::CumulexLogger> logger,
                                                                      Presenter presenter) override;
    // The id and version of each plugin, in the same order, from throw-away instances without a logger
    // and with presenters that do nothing.
    static std::vector<std::pair<std::string, std::optional<std::string>>> getPluginsVersions();

private:
    static std::vector<std::shared_ptr<evrander::CumulexNativeService>> makePlugins(
        const std::shared_ptr<evrander::CumulexLogger>& logger, const Presenter& presenter);
};

}  // namespace tarvelle
