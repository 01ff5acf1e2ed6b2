// The runtime's own resource bundle, named "Corvessa": the folder a host registers under that name
// (platform::foundation::Bundle::registerNamed), else "Corvessa.bundle" beside the executable, where the
// build writes its Info.json with the runtime's short version ("CFBundleShortVersionString").
//
// Thread safety: any thread (bundles are immutable).
#pragma once

#include "Corvessa/Export.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::foundation {
class Bundle;
}

namespace corvessa {

CORVESSA_EXPORT std::shared_ptr<const platform::foundation::Bundle> corvessaBundle();

// The text of a fixed console text: the main bundle's, then this bundle's, else `key` itself.
CORVESSA_EXPORT std::string consoleString(std::string_view key);

}  // namespace corvessa
