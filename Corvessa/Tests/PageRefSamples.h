// Page references the prefetch and page-reference tests share.
#pragma once

#include "Corvessa/MHC/PageRef.h"

namespace corvessa::testing {

inline const PageRef kQuickAction{"standard__quickAction", {{"actionName", "Edit"}}, {{"recordId", "001x"}}};

}  // namespace corvessa::testing
