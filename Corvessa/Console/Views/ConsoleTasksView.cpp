/*
 * Shows a tree of tasks held by an observed view model. Appearing asks the model to load, and its
 * task list drives the rows of each build; the trash button goes to the model too and changes no
 * rows here.
 */
#include "Corvessa/Console/Views/ConsoleTasksView.h"

#include "Corvessa/Console/Views/TaskRowView.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

using TaskList = std::vector<std::shared_ptr<ConsoleTask>>;

d::Element ConsoleTasksView::body(d::BuildContext& ctx) const {
    ctx.observe(viewModel_);
    auto vm = viewModel_;
    // A task's UUID is its row identity at each depth. childTasks() is optional: without a value
    // the task gets an empty list, so it becomes a row with nothing to expand.
    auto rows = d::outlineRows(
        vm->tasks.get(), [](const std::shared_ptr<ConsoleTask>& task) { return task->id().uuidString(); },
        [](const std::shared_ptr<ConsoleTask>& task) { return task->childTasks().value_or(TaskList{}); },
        [](const std::shared_ptr<ConsoleTask>& task) {
            return d::component<TaskRowView>(task).padding(ui::Edges::vertical, 5);
        });
    auto trash =
        d::button([vm] { vm->eraseAll(); }, d::image(ui::Image::system("trash"))).accessibilityIdentifier("trash");
    return d::list(std::move(rows))
        .listStyle(d::ListStyle::insetGrouped)
        .navigationTitle("Tasks", d::TitleDisplayMode::inlineMode)
        .toolbar({{d::ToolbarItem::Placement::navigationBarTrailing, std::move(trash)}})
        .onAppear([vm] { vm->load(); });
}

}  // namespace corvessa
