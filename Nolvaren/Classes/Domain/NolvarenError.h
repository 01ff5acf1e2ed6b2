// Why the runtime plugin could not be created: its platform API or the service registry lacks something
// it requires.
//
// Thread safety: immutable once made.
#pragma once

#include "Nolvaren/Export.h"
#include "Platform/Foundation/Error.h"

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenError : public platform::foundation::Error {
public:
    enum class Kind { missingRequiredApi };

    explicit NolvarenError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    // "missingRequiredApi".
    std::string description() const override { return "missingRequiredApi"; }

private:
    Kind kind_;
};

}  // namespace nolvaren
