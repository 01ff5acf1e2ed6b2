// Finds out how one object type presents itself (plural label, icon URL, colour, create permission and
// search layout) by asking the object metadata service ("Hestrand", 1), and answers it as one
// ObjectTypeInfo. The primer's object-info store loads the info of each primed type through it.
//
// Thread safety: may be called from any thread; keeps no state between lookups.
#pragma once

#include "Quintarel/Classes/Domain/Models/ObjectTypeInfo.h"
#include "Quintarel/Export.h"
#include "Tessaline/PlatformAPI.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quintarel {

class QUINTAREL_EXPORT OfflineViewModelUtils {
public:
    using Completion = std::function<void(std::optional<ObjectTypeInfo>)>;

    explicit OfflineViewModelUtils(std::shared_ptr<tessaline::PlatformAPI> api);

    // Calls `completion` exactly once. Without a service provider or an object metadata service: with
    // nothing, at once, on the calling thread. Otherwise it asks for the type's presentation and its
    // search layout at once and, when both have answered, calls back on the global user-initiated queue
    // with an info holding `recordType` as API name; icon URL, colour, plural label and create
    // permission are set together, only when the presentation has the icon URL, colour and plural label
    // (else "", "", "" and false); the layout is set when the layout answer holds one for the type.
    void loadObjectTypeInfo(const std::string& recordType, Completion completion) const;

private:
    const std::shared_ptr<tessaline::PlatformAPI> api_;
};

}  // namespace quintarel
