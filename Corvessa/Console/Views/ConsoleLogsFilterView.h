// The filter bar of the console's log screen: a horizontally scrolling row of pill buttons, one per log
// filter in declaration order, with the highlighted filter as view state. A press highlights the pressed
// filter (a spring animation), then calls the filter action with it, also when it was highlighted already.
// FilterButtonStyle draws the pills: white on black when selected, black on white with a thin outline
// otherwise.
//
// Queue: body() and the actions run on the main thread.
#pragma once

#include "Corvessa/Console/ConsoleLogFilter.h"
#include "Corvessa/Export.h"
#include "Platform/Declarative/ButtonStyle.h"
#include "Platform/Declarative/Component.h"

#include <functional>
#include <string>

namespace corvessa {

// The button text of `filter`: the raw value with a capital first letter, "MHC" for mhc.
CORVESSA_EXPORT std::string filterLabel(ConsoleLogFilter filter);

class CORVESSA_EXPORT FilterButtonStyle : public platform::declarative::ButtonStyle {
public:
    explicit FilterButtonStyle(bool isSelected) : isSelected_(isSelected) {}
    // The pressed state is not drawn: the look depends on isSelected alone.
    platform::declarative::Element makeBody(
        const platform::declarative::ButtonStyleConfiguration& configuration) const override;

private:
    bool isSelected_;
};

class CORVESSA_EXPORT ConsoleLogsFilterView : public platform::declarative::Component {
public:
    ConsoleLogsFilterView(ConsoleLogFilter selectedFilter, std::function<void(ConsoleLogFilter)> filterAction)
        : selectedFilter_(selectedFilter), filterAction_(std::move(filterAction)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    ConsoleLogFilter selectedFilter_;  // the first value of the view state
    std::function<void(ConsoleLogFilter)> filterAction_;
};

}  // namespace corvessa
