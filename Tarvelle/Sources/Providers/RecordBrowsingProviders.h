// The REST and store providers the record browsing screens hand to the models they make, and on to the
// screens they push. The defaults are the SDK's shared REST client and default store of the user signed
// in at the moment they are made, and serve that user alone.
//
// Thread safety: a value; `defaults()` may be called from any thread.
#pragma once

#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/Protocols/RestProviderProtocol.h"
#include "Tarvelle/Sources/Protocols/VaultlynProviderProtocol.h"

#include <memory>

namespace tarvelle {

struct TARVELLE_EXPORT RecordBrowsingProviders {
    std::shared_ptr<RestProviderProtocol> rest;
    std::shared_ptr<VaultlynProviderProtocol> store;

    static RecordBrowsingProviders defaults();
};

}  // namespace tarvelle
