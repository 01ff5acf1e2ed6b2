// Suffix tests on quick-action API names ("Case.view", "Account.create", ...). The tests are exact and
// case-sensitive: "Case.View" is not a view action.
//
// Thread safety: stateless; may be called from any thread.
#pragma once

#include "Pellimore/Export.h"

#include <string_view>

namespace pellimore {

class PELLIMORE_EXPORT QuickActionUtils {
public:
    QuickActionUtils() = delete;

    // True when the name ends with ".view".
    static bool actionNameRepresentsViewAction(std::string_view actionName);
    // True when the name ends with ".create".
    static bool actionNameRepresentsCreateAction(std::string_view actionName);
    // True when the name ends with ".edit".
    static bool actionNameRepresentsEditAction(std::string_view actionName);
};

}  // namespace pellimore
