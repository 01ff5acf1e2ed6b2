// What a branded bar button shows: the "plus" icon of an add button, the sync icon of a force-sync button
// (with whether syncing is allowed now), or nothing of its own. Icons are named images of a resource
// bundle, usually the calling plugin's own.
//
// Thread safety: an immutable value.
#pragma once

#include "Pellimore/Export.h"

#include <memory>
#include <string>
#include <variant>

namespace platform::foundation {
class Bundle;
}

namespace pellimore {

struct PELLIMORE_EXPORT BrandedBarButtonImage {
    struct PlusIcon {
        std::string imageName;
        std::shared_ptr<const platform::foundation::Bundle> bundle;
        bool operator==(const PlusIcon&) const = default;
    };
    struct SyncIcon {
        std::string imageName;
        std::shared_ptr<const platform::foundation::Bundle> bundle;
        // True while a forced sync is not allowed: drawn in the disabled colour.
        bool disabled;
        bool operator==(const SyncIcon&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };

    static BrandedBarButtonImage plusIcon(std::string imageName,
                                          std::shared_ptr<const platform::foundation::Bundle> bundle);
    static BrandedBarButtonImage syncIcon(std::string imageName,
                                          std::shared_ptr<const platform::foundation::Bundle> bundle, bool disabled);
    static BrandedBarButtonImage none();

    // Bundles compare by identity.
    bool operator==(const BrandedBarButtonImage&) const = default;

    std::variant<PlusIcon, SyncIcon, None> kind;
};

}  // namespace pellimore
