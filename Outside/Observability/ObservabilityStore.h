// A persistent map from text keys to text values in which the observability framework keeps its state
// (sessions, pending uploads); a provider hands out one store per id.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Outside/Observability/Export.h"

#include <optional>
#include <string>
#include <vector>

namespace outside::observability {

class OUTSIDE_OBSERVABILITY_EXPORT ObservabilityStore {
public:
    virtual ~ObservabilityStore() = default;

    virtual bool isEmpty() const = 0;
    // Every key; nothing when the store cannot tell.
    virtual std::optional<std::vector<std::string>> keys() const = 0;
    virtual void setValue(const std::string& value, const std::string& key) = 0;
    // The value under `key`, or nothing.
    virtual std::optional<std::string> value(const std::string& key) const = 0;
    // Returns true when a value was removed.
    virtual bool removeValue(const std::string& key) = 0;
};

}  // namespace outside::observability
