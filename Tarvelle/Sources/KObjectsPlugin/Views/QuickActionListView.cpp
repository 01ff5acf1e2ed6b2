/*
 * Lists the quick actions available for one record and launches the chosen one. The view model
 * loads them by the record's type; the body shows them under a header that stays in place while
 * the content changes. A tap goes through navigateToQuickAction, which builds the page reference,
 * turns it into a destination and hands that to the platform's navigation. The swipe button
 * instead stores the action in `selectedQA`, and the sheet bound to that state opens the
 * playground with a page reference from the same getPageRefJson.
 */
#include "Tarvelle/Sources/KObjectsPlugin/Views/QuickActionListView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Label.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Foundation/JSON.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/QuorvaneListStencil.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/DebugPlugin/Model/DebugPluginModel.h"
#include "Tarvelle/Sources/DebugPlugin/Views/PageRefsPlaygroundView.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/KObjectsPlugin/ViewModels/QuickActionModel.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/QuickActionTitleView.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/RecordView.h"
#include "Tarvelle/Sources/KObjectsPlugin/Views/StandardQuickActionJSON.h"
#include "Tarvelle/Sources/Models/NetworkMonitor.h"
#include "Tarvelle/Sources/Views/ErrorView.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"

#include <iostream>

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// The playground's model; its cache clearing resets the host's application in place.
std::shared_ptr<DebugPluginModel> playgroundModel(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI) {
    return DebugPluginModel::make(platformAPI, [] { ApplicationContainer::shared().reset(false); });
}

void logQuickActionList(const std::string& message, LogType level) {
    AppLogger::log(message, level, QuickActionListView::kLogType);
}

}  // namespace

// Parses the text and writes it again with an indent of two, so {"a":1} comes back spread over
// three lines. Parsing and writing share the try block: a standard exception from either ends in
// no value rather than reaching the caller.
std::optional<std::string> QuickActionListView::formatJSONString(const std::string& json) {
    try {
        return platform::foundation::parseJSONOrThrow(json).dump(2);
    } catch (const std::exception& error) {
        std::cout << "Error formatting JSON: " << error.what() << std::endl;
        return std::nullopt;
    }
}

std::optional<std::string> QuickActionListView::getPageRefJson(const QuickAction& quickAction, const MruRecord& record) {
    const auto written = createdStandardQuickActionJSON(quickAction.name, record.type, record.id);
    // Two outcomes are kept apart: an action whose reference cannot be written gives an empty text
    // that still counts as a value, while a written one that fails to parse gives no value.
    // Callers that test the optional alone see just the second.
    if (!written) return std::string();
    return formatJSONString(*written);
}

// Static and given all it needs, so that a button's closure can call it with its own copies after
// the view value has gone. The launch runs in order: page reference, destination, navigation; a
// missing destination or navigation ends it with an error in the log.
void QuickActionListView::navigateToQuickAction(const std::shared_ptr<tessaline::PlatformAPI>& platformAPI,
                                                const QuickAction& quickAction, const MruRecord& record) {
    const auto pageRef = getPageRefJson(quickAction, record);
    const auto destination = pageRef ? tessaline::DestinationFactory::create(*pageRef, std::nullopt, std::nullopt)
                                     : tessaline::AnyDestination();
    if (!destination) {
        logQuickActionList("Could not create page ref for quick action: " + quickAction.id, LogType::error);
        return;
    }
    logQuickActionList("Launching Page Ref: " + *pageRef, LogType::info);
    // A null platform API is treated like one without navigation, so both end in the same log line
    // below instead of a null dereference.
    const auto navigation = platformAPI ? platformAPI->navigation() : nullptr;
    if (!navigation) {
        logQuickActionList("Could not obtain navigation.", LogType::error);
        return;
    }
    navigation->go(*destination, false);
}

d::Element QuickActionListView::body(d::BuildContext& ctx) const {
    const auto viewModel = ctx.stateObject<QuickActionModel>(
        "viewModel", [this] { return std::make_shared<QuickActionModel>(providers.rest, providers.store); });
    ctx.observe(viewModel);
    // Doubles as the sheet's switch: holding an action opens the playground for it, holding none
    // closes it.
    const auto selectedQA = ctx.state<std::optional<QuickAction>>("selectedQA", std::nullopt);
    // Takes the record's type alone, since the actions are loaded per type; the record's id
    // matters later, when a page reference is written.
    const auto fetch = [viewModel, type = record.type] { viewModel->fetch(type); };
    const auto actions = viewModel->quickActions.get();

    d::Element content;
    // Tested before the list's emptiness, otherwise a list still loading would show as the empty
    // state.
    if (!viewModel->isDataReady.get()) {
        content = d::component<ravensel::QuorvaneListStencil>(10);
    } else if (!actions.empty()) {
        std::vector<d::Element> rows;
        for (const auto& action : actions) {
            // The closure owns copies of the action and record, because `action` refers into a
            // list local to this build. With three arguments the call picks the static overload,
            // which needs no captured view.
            auto row = d::button([platformAPI = platformAPI, action, record = record] {
                                     navigateToQuickAction(platformAPI, action, record);
                                 },
                                 d::component<RecordView>(action.id, action.label, action.name, action.name))
                           .buttonStyle(d::BuiltinButtonStyle::borderless)
                           .frame({.maxHeight = 40})
                           .swipeActions(d::HorizontalEdge::trailing, false,
                                         {d::button([selectedQA, action] { selectedQA.set(action); },
                                                    d::label("Page Ref Playground", ui::Image::system("bolt")))
                                              .buttonStyle(d::BuiltinButtonStyle::plain)
                                              .tint(ravensel::ColorPalette::gray5())})
                           .id(d::AnyValue(action.id));
            rows.push_back(std::move(row));
        }
        // Refreshing is attached to the filled list; the empty state below offers the same fetch
        // as its retry.
        content = d::listOf(d::ElementKind::list, std::move(rows))
                      .listStyle(d::ListStyle::plain)
                      .clipShape(d::roundedRectangle(8, d::CornerStyle::continuous))
                      .padding(ui::Edges::leading | ui::Edges::trailing, 16)
                      .refreshable(fetch);
    } else {
        content = d::component<ErrorView>("empty-quickaction-text-title",
                                          localizedWithFormat("empty-quickaction-text-body", {kobjectLabelPlural}),
                                          std::nullopt, fetch);
    }

    // Built outside the branches above, so the record stays identified during loading and in the
    // empty state.
    auto header = d::component<QuickActionTitleView>(kobjectLabel, record)
                      .clipShape(d::roundedRectangle(8, d::CornerStyle::continuous))
                      .padding(ui::Edges::horizontal, 16);
    return d::vstack(d::StackSpec{d::Alignment::center}, std::move(header), std::move(content))
        .sheet<QuickAction>(selectedQA.binding(), {},
                            [model = model, platformAPI = platformAPI, record = record,
                             selectedQA](const QuickAction& action) -> d::Element {
                                // The reference is written anew from the selected action when the
                                // sheet's content is built, so the playground starts from the same
                                // text that a tap would launch.
                                const auto pageRef = getPageRefJson(action, record);
                                // Stops at a reference that could not be formatted, leaving the
                                // sheet without content; an empty text passes this test and is
                                // handed to the playground.
                                if (!pageRef) return d::Element();
                                // The playground closes itself through its last argument, which
                                // clears the state the sheet is bound to.
                                return d::component<PageRefsPlaygroundView>(
                                    model, NetworkMonitor::shared(), playgroundModel(platformAPI), *pageRef,
                                    [selectedQA] { selectedQA.set(std::nullopt); });
                            })
        .frame({.maxWidth = d::FrameSpec::infinity, .alignment = d::Alignment::leading})
        .accessibilityIdentifier("listview_quickactions")
        .navigationTitle(localized("quickaction-navigation-title"), d::TitleDisplayMode::inlineMode)
        .background(backgroundColor, ui::Edges::all)
        .onAppear(fetch);
}

}  // namespace tarvelle
