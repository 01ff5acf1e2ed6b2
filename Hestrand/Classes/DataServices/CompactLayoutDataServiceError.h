// The failure of the compact layout service's name-field query stream: no request could be formed, or
// the transport answered with neither data nor an error (`network`). `decoding` and `encoding` complete
// the enumeration.
//
// Thread safety: immutable.
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace hestrand {

class HESTRAND_EXPORT CompactLayoutDataServiceError : public platform::foundation::Error {
public:
    enum class Kind { decoding, encoding, network };

    explicit CompactLayoutDataServiceError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    std::string description() const override;

    bool operator==(const CompactLayoutDataServiceError&) const = default;

private:
    Kind kind_;
};

}  // namespace hestrand
