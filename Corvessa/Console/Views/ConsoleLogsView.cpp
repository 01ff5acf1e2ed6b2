/*
 * Joins the filter bar, the row list, the count bar and the navigation buttons to one view model.
 * Presses go to the model as calls, and its values come back through the build that observes it,
 * so no child view talks to another. The rows come from the model's filtered list, while the three
 * counts reach the count bar through bindings.
 */
#include "Corvessa/Console/Views/ConsoleLogsView.h"

#include "Corvessa/Console/Views/ConsoleLogsFilterView.h"
#include "Corvessa/Console/Views/ConsoleLogsToolbar.h"
#include "Corvessa/Console/Views/LogRowView.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Pasteboard.h"

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

using Count = platform::reactive::Published<int> ConsoleLogsViewModel::*;

// A two-way binding on one of the model's counts; it keeps the model alive.
d::Binding<int> countBinding(const std::shared_ptr<ConsoleLogsViewModel>& vm, Count count) {
    // The member pointer picks the count when the binding is used, so one helper serves all three
    // counts and each read sees the value of that moment.
    return d::Binding<int>([vm, count] { return ((*vm).*count).get(); },
                           [vm, count](int value) { ((*vm).*count).set(value); });
}

}  // namespace

d::Element ConsoleLogsView::body(d::BuildContext& ctx) const {
    ctx.observe(viewModel_);
    // The closures below capture this copy and not `this`, so an action stays valid after the view
    // object is gone.
    auto vm = viewModel_;
    // Rows are keyed by the record's UUID, not by position, so a row keeps its identity when the
    // order is reversed or the filter changes.
    auto rows = d::forEach(
        vm->filteredLogs.get(), [](const ConsoleLog& log) { return log.id.uuidString(); },
        [](const ConsoleLog& log) { return d::component<LogRowView>(log); });
    auto filterBar = d::component<ConsoleLogsFilterView>(ConsoleLogFilter::all,
                                                         [vm](ConsoleLogFilter filter) { vm->filterLogs(filter); });
    auto toolbar = d::component<ConsoleLogsToolbar>(
        countBinding(vm, &ConsoleLogsViewModel::logCount), countBinding(vm, &ConsoleLogsViewModel::warningCount),
        countBinding(vm, &ConsoleLogsViewModel::errorCount), [vm] { vm->reverseLogs(); });
    // The text is asked for at press time, not when the button is built.
    auto copy = d::button([vm] { ui::Application::shared().pasteboard().setString(vm->filteredLogString()); },
                          d::image(ui::Image::system("doc.on.doc")))
                    .accessibilityIdentifier("copy");
    auto erase =
        d::button([vm] { vm->eraseAllLogs(); }, d::image(ui::Image::system("trash"))).accessibilityIdentifier("trash");
    return d::vstack({}, d::list(d::section(std::move(filterBar), std::move(rows))).listStyle(d::ListStyle::plain),
                     std::move(toolbar))
        .navigationTitle("Logs", d::TitleDisplayMode::inlineMode)
        .toolbar({{d::ToolbarItem::Placement::navigationBarTrailing, std::move(copy)},
                  {d::ToolbarItem::Placement::navigationBarTrailing, std::move(erase)}})
        .onAppear([vm] { vm->loadLogs(); });
}

}  // namespace corvessa
