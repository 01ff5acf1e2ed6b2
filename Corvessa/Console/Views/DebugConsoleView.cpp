/*
 * Composes the console's root list from three sections built against one build context. The first
 * two share a piece of view state named "showLogInspectionMenus": the switch in the first writes
 * it after making or dropping the loggers, and the second reads it to decide whether to ask for
 * those loggers at all. The stores come in as shared pointers and are copied into the link
 * closures, so a destination can be made without this view object.
 */
#include "Corvessa/Console/Views/DebugConsoleView.h"

#include "Corvessa/Console/ConsoleCapture.h"
#include "Corvessa/Console/ConsoleLogsViewModel.h"
#include "Corvessa/Console/ConsoleTasksViewModel.h"
#include "Corvessa/Console/Views/BinaryDataCacheView.h"
#include "Corvessa/Console/Views/CacheRow.h"
#include "Corvessa/Console/Views/ConsoleLogsView.h"
#include "Corvessa/Console/Views/ConsoleTasksView.h"
#include "Corvessa/Console/Views/ModuleCacheView.h"
#include "Corvessa/Console/Views/ResourceCacheView.h"
#include "Corvessa/Console/Views/SummaryView.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Controls.h"
#include "Platform/Declarative/DataModifiers.h"
#include "Platform/Declarative/Label.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Declarative/Transaction.h"
#include "Platform/Foundation/UserDefaults.h"

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// Used by the constructor and by the switch's binding, so the links' first visibility and the
// switch start from the same stored value.
constexpr const char* kLogCollectionKey = "isLogCollectionEnabled";

d::Element footnote(std::string text) {
    return d::text(std::move(text)).font(ui::Font::style(ui::TextStyle::footnote).withWeight(ui::FontWeight::light));
}

d::Element enabledFeaturesRow(const std::string& features) {
    return d::hstack({}, d::vstack({d::Alignment::leading}, d::text("Enabled Features"), footnote(features)),
                     d::spacer(),
                     d::image(ui::Image::system("list.bullet.clipboard.fill"))
                         .foregroundColor(ui::Color::system(ui::SystemColor::green))
                         .font(ui::Font::style(ui::TextStyle::title)));
}

// The count is a plain number fixed at build time, while the destination is a closure run later,
// so a row can show an older count than the screen it opens.
d::Element cacheLink(std::string title, std::int64_t count, std::function<d::Element()> destination) {
    return d::navigationLink(d::component<CacheRow>(std::move(title), count), std::move(destination));
}

}  // namespace

// The stored switch value is read once, with false as the fallback. Later changes go through view
// state, so the member only seeds that state.
DebugConsoleView::DebugConsoleView(const platform::foundation::URL& endpointURL,
                                   const BootstrapConfiguration& configuration,
                                   std::shared_ptr<DuoCacheStore> resourceStore,
                                   std::shared_ptr<DuoCacheStore> moduleStore,
                                   std::shared_ptr<KeyValueStore> binaryDataCache,
                                   std::optional<std::vector<DebugConsoleAction>> customActions)
    : summaryViewModel_(endpointURL, configuration),
      resourceStore_(std::move(resourceStore)),
      moduleStore_(std::move(moduleStore)),
      binaryDataCache_(std::move(binaryDataCache)),
      customActions_(std::move(customActions)),
      showLogInspectionMenus_(platform::foundation::UserDefaults::standard()->boolForKey(kLogCollectionKey, false)) {}

d::Element DebugConsoleView::configurationSection(d::BuildContext& ctx) const {
    auto isEnabled = ctx.bindUserDefault(platform::foundation::UserDefaults::standard(), kLogCollectionKey, false);
    // The state's name, type and first value must match those in insightSection(): under another
    // name the switch would write a value that the links do not read.
    auto showMenus = ctx.state<bool>("showLogInspectionMenus", showLogInspectionMenus_);
    std::vector<d::Element> rows{d::component<SummaryView>(summaryViewModel_)};
    if (!summaryViewModel_.enabledFeatures.empty())
        rows.push_back(enabledFeaturesRow(summaryViewModel_.enabledFeatures));
    auto switchLabel = d::vstack(
        {d::Alignment::leading}, d::text("Log Collection"),
        footnote("only affects current session, on next launch, it will go back to the configuration setting."));
    rows.push_back(d::toggle(std::move(switchLabel), isEnabled)
                       .onChange(d::AnyValue(isEnabled.get()), [showMenus](const d::AnyValue& value) {
                           // The changed value arrives type-erased: get<bool>() is tested before
                           // it is dereferenced, so a value that is no bool counts as off.
                           const bool isOn = value.get<bool>() && *value.get<bool>();
                           if (isOn) {
                               // The loggers are made before the state changes, because the build
                               // that follows asks for them and leaves out a link whose logger is
                               // null. In the other order "Logs" and "Tasks" could be missing
                               // right after switching on.
                               ConsoleCapture::setupDebugConsoleLoggers();
                           } else {
                               ConsoleCapture::destroyDebugConsoleLoggers();
                           }
                           d::withAnimation(d::AnimationSpec{}, [&] { showMenus.set(isOn); });
                       }));
    return d::section(d::text("Configuration"), std::move(rows));
}

d::Element DebugConsoleView::insightSection(d::BuildContext& ctx) const {
    std::vector<d::Element> rows;
    // The view state decides, not the stored default. With it on and only the log logger present,
    // the section has four rows, "Logs" and the three caches; with it off, three.
    if (ctx.state<bool>("showLogInspectionMenus", showLogInspectionMenus_).get()) {
        if (auto logger = ConsoleCapture::logLogger()) {
            // The closure holds its own copy of the logger, and a new view model is made each time
            // it runs.
            rows.push_back(d::navigationLink(d::label("Logs", ui::Image::system("note.text")), [logger] {
                return d::component<ConsoleLogsView>(std::make_shared<ConsoleLogsViewModel>(logger));
            }));
        }
        if (auto logger = ConsoleCapture::taskLogger()) {
            rows.push_back(d::navigationLink(d::label("Tasks", ui::Image::system("flowchart")), [logger] {
                return d::component<ConsoleTasksView>(std::make_shared<ConsoleTasksViewModel>(logger));
            }));
        }
    }
    rows.push_back(cacheLink("Resource cache", resourceStore_->productionCache()->debugConsoleResourceCount(),
                             [store = resourceStore_] { return d::component<ResourceCacheView>(store); }));
    rows.push_back(cacheLink("Module cache", moduleStore_->productionCache()->debugConsoleModuleCount(),
                             [store = moduleStore_] { return d::component<ModuleCacheView>(store); }));
    rows.push_back(cacheLink("Binary data cache", binaryDataCache_->count(),
                             [cache = binaryDataCache_] { return d::component<BinaryDataCacheView>(cache); }));
    return d::section(d::text("Insight"), std::move(rows));
}

d::Element DebugConsoleView::customActionsSection() const {
    // No list and an empty list are treated alike, so the section title does not stand over
    // nothing.
    if (!customActions_ || customActions_->empty()) return d::empty();
    auto buttons = d::forEach(
        *customActions_, [](const DebugConsoleAction& action) { return action.id(); },
        [](const DebugConsoleAction& action) {
            auto bolt = ui::Image::system("bolt").withTint(ui::Color::system(ui::SystemColor::yellow));
            return d::button(action.action, d::label(action.title, std::move(bolt)));
        });
    return d::section(d::text("Custom Actions"), std::move(buttons));
}

d::Element DebugConsoleView::body(d::BuildContext& ctx) const {
    return d::navigationStack(d::list(configurationSection(ctx), insightSection(ctx), customActionsSection())
                                  .navigationTitle("Debug Console"))
        .tint(ui::Color::system(ui::SystemColor::primary));
}

}  // namespace corvessa
