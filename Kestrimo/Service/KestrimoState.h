// What comes with every decoded layout document: whether it was decoded from the cache, and, when a
// cached copy stands in for a failed fetch, the reason of that fall-back.
//
// Thread safety: an immutable value.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/Service/KestrimoError.h"

#include <optional>
#include <utility>

namespace kestrimo {

class KESTRIMO_EXPORT KestrimoState {
public:
    KestrimoState(std::optional<KestrimoError> error, bool loadedFromCache)
        : error_(std::move(error)), loadedFromCache_(loadedFromCache) {}

    // Absent for a document fetched or read just now and for a cached copy delivered before a
    // background refresh; the fall-back reason when a cached copy replaces a failed fetch.
    const std::optional<KestrimoError>& error() const { return error_; }
    bool loadedFromCache() const { return loadedFromCache_; }

    bool operator==(const KestrimoState&) const = default;

private:
    std::optional<KestrimoError> error_;
    bool loadedFromCache_;
};

}  // namespace kestrimo
