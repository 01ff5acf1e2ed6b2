// One invoke call recorded before the record-data library was ready: a plain invoke, an invoke with
// metadata (`SpecialOperation::setMetadata`) or one that replaces a draft (`SpecialOperation::replaceDraft`).
//
// Thread safety: immutable after creation; held by std::shared_ptr and equal only to itself.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterRequestContext.h"
#include "Dastrel/Sources/Core/AdapterResult.h"

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace dastrel {

struct DASTREL_EXPORT SpecialOperation {
    struct SetMetadata {
        std::map<std::string, std::string> metadata;
        bool operator==(const SetMetadata&) const = default;
    };
    struct ReplaceDraft {
        std::string draftIdToReplace;
        bool operator==(const ReplaceDraft&) const = default;
    };

    std::variant<SetMetadata, ReplaceDraft> value;

    bool operator==(const SpecialOperation&) const = default;
};

class DASTREL_EXPORT MutatingWireSubscription {
public:
    MutatingWireSubscription(std::string adapterId, std::string config,
                             std::optional<SpecialOperation> specialOperation,
                             std::optional<AdapterRequestContext> requestContext, AdapterCallback callback)
        : adapterId(std::move(adapterId)),
          config(std::move(config)),
          specialOperation(std::move(specialOperation)),
          requestContext(std::move(requestContext)),
          callback(std::move(callback)) {}
    MutatingWireSubscription(const MutatingWireSubscription&) = delete;
    MutatingWireSubscription& operator=(const MutatingWireSubscription&) = delete;

    const std::string adapterId;
    const std::string config;
    const std::optional<SpecialOperation> specialOperation;
    const std::optional<AdapterRequestContext> requestContext;
    const AdapterCallback callback;
};

}  // namespace dastrel
