// A bridge plugin whose device feature this platform lacks: it offers its methods under its namespace,
// and every call answers the failure {"code": "NOT_SUPPORTED", "message": "<method> is not supported on
// this device."} through the last function argument the caller passed (or as the call's result when it
// passed none). The bound methods keep nothing of the plugin, so they outlive it safely.
//
// Thread safety: calls run on the bridge's thread; the base's hooks are guarded by it.
#pragma once

#include "Evrander/CumulexNativeService.h"
#include "Outside/Cumulex/Plugin.h"
#include "Outside/CumulexPlugins/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class ViewController;
}

namespace outside::cumulexplugins {

// Shows a plugin's screen: the view controller and whether to animate.
using Presenter = std::function<void(std::shared_ptr<platform::ui::ViewController>, bool animated)>;

class OUTSIDE_CUMULEX_PLUGINS_EXPORT UnsupportedNativePlugin : public evrander::CumulexNativeService,
                                                              public cumulex::Plugin {
public:
    static constexpr const char* kNotSupportedCode = "NOT_SUPPORTED";

    std::string pluginId() const override { return pluginId_; }
    std::string pluginVersion() const override { return pluginVersion_; }
    std::string pluginNamespace() const override { return namespace_; }
    void bind(cumulex::Binder& binder) override;

    const std::vector<std::string>& methods() const { return methods_; }

protected:
    UnsupportedNativePlugin(std::string pluginNamespace, std::string pluginId, std::string pluginVersion,
                            std::vector<std::string> methods, std::shared_ptr<evrander::CumulexLogger> loggerDelegate);

private:
    const std::string namespace_;
    const std::string pluginId_;
    const std::string pluginVersion_;
    const std::vector<std::string> methods_;
};

}  // namespace outside::cumulexplugins
