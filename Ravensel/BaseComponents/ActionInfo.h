// What one swipe button of a record row offers: its action type and, in order, the URLs it can open with
// the label of each (a call button of a record with two numbers holds two pairs). The quick-action button
// holds no pair.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/URL.h"
#include "Ravensel/Utilities/ActionType.h"

#include <string>
#include <vector>

namespace ravensel {

struct URLAndLabel {
    platform::foundation::URL url;
    std::string label;

    bool operator==(const URLAndLabel&) const = default;
};

struct ActionInfo {
    ActionType actionType;
    std::vector<URLAndLabel> urlsAndLabels;

    bool operator==(const ActionInfo&) const = default;
};

}  // namespace ravensel
