// Feeds the action bar of a record's view page: the quick actions of one object type's record layout
// ("MasterLayout" of the quick action service), without its view and create actions (names ending in
// ".view" or ".create"), as action models in the service's order.
//
// loadData() takes the service's cached answer when there is one, shows it, then asks the network once
// and reloads the bar only when the answer differs. A failed first load is logged; a failed refresh is
// ignored.
//
// Ownership: held by std::shared_ptr (the page controller); the bar is held weakly, and the service's
// callbacks hold the data source weakly, so a closed page releases both.
//
// Thread safety: main queue only; the quick action service answers there, and bar reloads are posted to
// the main queue. The network refresh is started from a background queue, so that its request setup does
// not hold up the page's route on the main queue.
#pragma once

#include "Nolvaren/Export.h"
#include "Pellimore/Services/QuickActionService/QuickActionServicing.h"
#include "Yarrowel/ActionBar/NativeActionBarHostInterfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaline {
class QuickAction;
}
namespace yarrowel {
class NativeActionBarView;
}

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenActionBarDataSource : public yarrowel::NativeActionBarViewDataSource,
                                                    public std::enable_shared_from_this<NolvarenActionBarDataSource> {
public:
    NolvarenActionBarDataSource(std::shared_ptr<pellimore::QuickActionServicing> qaFetcher, std::string objectApiName);
    NolvarenActionBarDataSource(const NolvarenActionBarDataSource&) = delete;
    NolvarenActionBarDataSource& operator=(const NolvarenActionBarDataSource&) = delete;

    const std::string& objectApiName() const { return objectApiName_; }
    std::shared_ptr<yarrowel::NativeActionBarView> actionBar() const { return actionBar_.lock(); }
    void setActionBar(std::weak_ptr<yarrowel::NativeActionBarView> actionBar) { actionBar_ = std::move(actionBar); }

    // The first load, cache allowed (see above).
    void loadData();
    // Asks the network (from a background queue); on the main queue, replaces the models and reloads the
    // bar only when they changed.
    void updateActionBarIfNeccessary();

    // The bar's models of `quickActions`: view and create actions left out, the rest in order.
    static std::vector<yarrowel::ActionModel> makeActionModels(const std::vector<tessaline::QuickAction>& quickActions,
                                                               const std::string& objectApiName);

    int numberOfActions() override;
    bool isEmpty() override;
    std::optional<yarrowel::ActionModel> modelForIndex(int index) override;
    std::vector<yarrowel::ActionModel> actionModels() override { return actionModels_; }

private:
    std::vector<yarrowel::ActionModel> modelsOf(const pellimore::QuickActionFetchResult& answer) const;
    void reloadBarOnMain();

    const std::shared_ptr<pellimore::QuickActionServicing> fetcher_;
    const std::string objectApiName_;
    std::weak_ptr<yarrowel::NativeActionBarView> actionBar_;
    std::vector<yarrowel::ActionModel> actionModels_;
};

}  // namespace nolvaren
