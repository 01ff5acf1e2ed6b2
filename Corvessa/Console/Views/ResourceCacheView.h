// The console's browser of the production resource store: its keys without the two state flags
// ("isProduction", "isUpdateReady"), in canonical order with "manifest" first; the manifest row opens the
// stored manifest as pretty-printed JSON, the other rows open nothing. An empty list shows "Cache is
// empty." alone. The keys are read each time the screen content is built.
//
// Queue: body() runs on the main thread; the store reads are synchronous there.
#pragma once

#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/DuoCacheStore.h"
#include "Platform/Declarative/Component.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

// The manifest as indented JSON, its members in their encoding order and "/" written plainly; nothing
// when it cannot be encoded.
CORVESSA_EXPORT std::optional<std::string> prettyJSONString(const Manifest& manifest);

class CORVESSA_EXPORT ResourceCacheView : public platform::declarative::Component {
public:
    // REQUIRES: `resourceStore` is not null.
    explicit ResourceCacheView(std::shared_ptr<DuoCacheStore> resourceStore)
        : resourceStore_(std::move(resourceStore)) {}

    // The keys to list, in order.
    std::vector<std::string> resources() const;

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    platform::declarative::Element row(const std::string& key) const;

    std::shared_ptr<DuoCacheStore> resourceStore_;
};

}  // namespace corvessa
