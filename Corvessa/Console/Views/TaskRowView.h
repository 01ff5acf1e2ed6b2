// One row of the console's task tree: a green or red diamond for the task's own success, its name, its
// duration and start time, and its note and error when they are not empty.
//
// Queue: body() runs on the main thread.
#pragma once

#include "Corvessa/Console/ConsoleTask.h"
#include "Corvessa/Export.h"
#include "Platform/Declarative/Component.h"

#include <memory>

namespace corvessa {

class CORVESSA_EXPORT TaskRowView : public platform::declarative::Component {
public:
    // REQUIRES: `task` is not null.
    explicit TaskRowView(std::shared_ptr<ConsoleTask> task) : task_(std::move(task)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    std::shared_ptr<ConsoleTask> task_;
};

}  // namespace corvessa
