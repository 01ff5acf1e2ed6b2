// Where the tab bar controller gets its configuration from.
//
// Thread safety: the completion may come later and on another thread (the layout provider's).
#pragma once

#include "Platform/Foundation/Result.h"
#include "Wendrith/Classes/Presentation/TabBar/TabBarConfig.h"
#include "Wendrith/Export.h"

#include <functional>
#include <string>

namespace wendrith {

class WENDRITH_EXPORT TabBarConfiguring {
public:
    using Completion = std::function<void(platform::foundation::Result<TabBarConfig>)>;

    virtual ~TabBarConfiguring() = default;

    // The configuration of the layout `appId`; see the implementation for which layout is read.
    virtual void tabBarConfig(const std::string& appId, Completion completion) = 0;
};

}  // namespace wendrith
