// A store of small binary items by label, kept out of reach of other applications and across restarts.
//
// Thread safety: implementations may be called from any thread.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Data.h"

#include <optional>
#include <string>

namespace dastrel {

class DASTREL_EXPORT KeyStoring {
public:
    virtual ~KeyStoring() = default;
    // The item stored under the label; nothing when there is none or it cannot be read.
    virtual std::optional<platform::foundation::Data> storedItem(const std::string& label) = 0;
    // Adds the item under the label; true when the store accepted it. An existing item is not replaced.
    virtual bool store(const platform::foundation::Data& item, const std::string& label) = 0;
    virtual void removeItem(const std::string& label) = 0;
};

}  // namespace dastrel
