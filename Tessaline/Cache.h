// The key-value blob store that the host hands to plugins and services, shared by all of them: each
// keeps its entries under keys of its own choosing.
//
// A `save` that answers true means a later `load` of the key yields those bytes; `load` yields nothing
// for a key never saved, or removed, or cleared.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Tessaline/Export.h"

#include <optional>
#include <string>

namespace tessaline {

class TESSALINE_EXPORT Cache {
public:
    virtual ~Cache() = default;

    // Stores the blob under the key, replacing what was there. Returns true when it was stored.
    virtual bool save(const platform::foundation::Data& data, const std::string& key) = 0;
    // The blob under the key, or nothing.
    virtual std::optional<platform::foundation::Data> load(const std::string& key) = 0;
    // Deletes the blob under the key. Returns true when it was removed.
    virtual bool remove(const std::string& key) = 0;
    // Deletes every blob.
    virtual void clear() = 0;
};

}  // namespace tessaline
