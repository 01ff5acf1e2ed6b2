// The customization plugin: shows builder pages, the page references of type "native__mobileHomeBuilder",
// and claims nothing else. Such a page carries its layout document as text under the state key "UEM", or
// names a document of the main bundle in its attribute "layout" (the tab documents carry no state). The
// page is the page host over that document, pushed, titled by the attribute "title" when there is one; a
// document that cannot be read or decoded shows the page host's error state. Record data comes from the
// registry's ("DataProvider", 1) when the platform API's service provider has one.
//
// Thread safety: created and asked on the main thread.
#pragma once

#include "Tarvelle/Outside/Quenmarsh/Export.h"
#include "Tessaline/Plugin.h"

#include <memory>
#include <string>

namespace outside::quenmarsh {

class OUTSIDE_QUENMARSH_EXPORT Quenmarsh : public tessaline::Plugin {
public:
    static constexpr const char* kPageType = "native__mobileHomeBuilder";

    static std::string name() { return "Quenmarsh"; }
    explicit Quenmarsh(std::shared_ptr<tessaline::PlatformAPI> platformAPI);

    std::shared_ptr<tessaline::PluginNavigation> navigation() const override { return navigation_; }

private:
    std::shared_ptr<tessaline::PluginNavigation> navigation_;
};

}  // namespace outside::quenmarsh
