// An answer or a cached payload that is not the JSON the reader expects. The description is fixed and
// never quotes the data, so it may be logged.
//
// Thread safety: immutable.
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace hestrand {

class HESTRAND_EXPORT DecodingError : public platform::foundation::Error {
public:
    std::string description() const override;
};

}  // namespace hestrand
