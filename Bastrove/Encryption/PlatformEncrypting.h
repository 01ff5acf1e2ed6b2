// Something that encrypts bytes and gives them back: the cryptor a file cache can be handed.
//
// Thread safety: implementations may be used from any thread.
#pragma once

#include "Bastrove/Export.h"
#include "Platform/Foundation/Data.h"

#include <optional>
#include <string_view>

namespace bastrove {

class BASTROVE_EXPORT PlatformEncrypting {
public:
    virtual ~PlatformEncrypting() = default;

    // The encrypted form of `bytes`. Throws when no key can be had.
    virtual platform::foundation::Data encrypt(std::string_view bytes) const = 0;
    // The bytes that `encrypt` was given; nothing for bytes that were altered, cut short or made under
    // another key, or when no key can be had.
    virtual std::optional<platform::foundation::Data> decrypt(std::string_view bytes) const = 0;
};

}  // namespace bastrove
