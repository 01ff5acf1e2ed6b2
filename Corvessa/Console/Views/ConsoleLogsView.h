// The console's log screen: the filter bar as the header of a plain list of log rows, the count bar under
// the list, and copy ("doc.on.doc") and erase ("trash") buttons in the navigation bar. Each time the
// screen comes into view it loads a new snapshot; the erase button is never blocked by a running load.
//
// Queue: body() and the actions run on the main thread.
#pragma once

#include "Corvessa/Console/ConsoleLogsViewModel.h"
#include "Corvessa/Export.h"
#include "Platform/Declarative/Component.h"

#include <memory>

namespace corvessa {

class CORVESSA_EXPORT ConsoleLogsView : public platform::declarative::Component {
public:
    // REQUIRES: `viewModel` is not null.
    explicit ConsoleLogsView(std::shared_ptr<ConsoleLogsViewModel> viewModel) : viewModel_(std::move(viewModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    std::shared_ptr<ConsoleLogsViewModel> viewModel_;
};

}  // namespace corvessa
