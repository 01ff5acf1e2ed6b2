// The console's task screen: the task logger's top-level tasks as an inset grouped outline, each task a
// row that expands into its child tasks (collapsed at first), titled "Tasks", with a "trash" button that
// erases every task at once. Each time the screen comes into view it loads a new snapshot; the trash
// button is never blocked by a running load.
//
// Queue: body() and the actions run on the main thread.
#pragma once

#include "Corvessa/Console/ConsoleTasksViewModel.h"
#include "Corvessa/Export.h"
#include "Platform/Declarative/Component.h"

#include <memory>

namespace corvessa {

class CORVESSA_EXPORT ConsoleTasksView : public platform::declarative::Component {
public:
    // REQUIRES: `viewModel` is not null.
    explicit ConsoleTasksView(std::shared_ptr<ConsoleTasksViewModel> viewModel) : viewModel_(std::move(viewModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    std::shared_ptr<ConsoleTasksViewModel> viewModel_;
};

}  // namespace corvessa
