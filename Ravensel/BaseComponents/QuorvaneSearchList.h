// The body of a search page: an optional title header above a list that carries the page's search field.
// Typing writes the view model's search text, and each change of that text calls its updateResults() once,
// at once (a change the field makes before the list rebuilds, so text and results render together; one
// written elsewhere right after the rebuild that shows it); the list then shows, by the view model's SearchState, at most `size` result rows (each made by
// `recordRowViewBuilder`), the no-recent-records picture, the no-results picture naming the search text,
// or up to 20 placeholder rows. The header shows only for recent results and a non-empty title.
//
// The no-results text fills the framework's "$rvl_no_results_for" with the search text through the
// format filler ("%@" or "%1$@"; "%%" gives "%"; any other "%" stays): no table text is a printf format.
//
// Thread safety: a value; built and drawn on the main thread, where the view model lives.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/State.h"
#include "Ravensel/BaseComponents/ViewModels/SearchListViewModelRepresentation.h"
#include "Ravensel/Export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneSearchList final : public platform::declarative::Component {
public:
    struct Constants {
        static constexpr std::int64_t defaultListSize = 20;
    };
    using RowBuilder = std::function<platform::declarative::Element(const RecordRepresentation&)>;

    // An absent size is defaultListSize and a negative one 0; an absent title is the recent-results text.
    QuorvaneSearchList(std::shared_ptr<SearchListViewModelRepresentation> viewModel, std::optional<std::int64_t> size,
                       std::optional<std::string> title, bool displayIcon, RowBuilder recordRowViewBuilder);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::string recentResultsTitle;
    const std::string noRecentResultsTitle;
    const std::string noRecentResultsMessage;
    const std::shared_ptr<SearchListViewModelRepresentation> viewModel;
    const std::int64_t size;
    const std::string title;
    // Kept for the row templates' sake; each row decides about its own icon.
    const bool displayIcon;
    const RowBuilder recordRowViewBuilder;

private:
    // The search field's text: a write that changes it stores it, then asks for results at once.
    platform::declarative::Binding<std::string> searchText(const std::shared_ptr<std::string>& askedFor) const;
    platform::declarative::Element bodyForState() const;
    std::size_t getRowCount() const;
    platform::declarative::Element RecordList(std::shared_ptr<const RecordRows> recordData, std::size_t listSize) const;
    platform::declarative::Element RecordRow(const RecordRepresentation& record, bool isFirst, bool isLast) const;
    platform::declarative::Element LoadingView() const;
    platform::declarative::Element RecentSearchEmptyView() const;
    platform::declarative::Element SearchEmptyView() const;
};

}  // namespace ravensel
