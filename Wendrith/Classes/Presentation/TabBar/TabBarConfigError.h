// Why the tab bar configuration could not be asked for, beside the layout provider's own failures.
//
// Thread safety: a value.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Wendrith/Export.h"

#include <string>

namespace wendrith {

class WENDRITH_EXPORT TabBarConfigError : public platform::foundation::Error {
public:
    enum class Kind { missingLayoutProvider };

    explicit TabBarConfigError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    std::string description() const override;

private:
    Kind kind_;
};

}  // namespace wendrith
