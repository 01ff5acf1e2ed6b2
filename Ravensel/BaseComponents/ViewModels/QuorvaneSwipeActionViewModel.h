// The model behind a record list's swipe buttons. Made by the list's view model from the list node's
// "swipeActions" object: keys "call", "email" and "map" (trailing edge) hold entries naming the record field
// (or, for "map", the address fields) and the label of each choice; the key "vwcActions" switches on the
// leading quick-action button, whose actions it fetches for the list's object type. It turns a record's
// fields into tel, mailto and maps URLs, and a quick action picked in the sheet into a quick-action page that
// it navigates to.
//
// Thread safety: main thread (the list draws and picks there), except getQuickActions(), which any thread
// may start; it writes the quick actions on the main queue.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Platform/Declarative/InputValues.h"
#include "Ravensel/BaseComponents/ActionInfo.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/LoadingContext.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {
class Logger;
class Navigation;
class QuickAction;
}  // namespace tessaline

namespace pellimore {
class QuickActionServicing;
}

namespace outside::quorvanesdk {
class QVUserAccount;
}

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneSwipeActionViewModel : public std::enable_shared_from_this<QuorvaneSwipeActionViewModel> {
public:
    using SwipeActions = std::map<std::string, std::vector<kestrimo::FreeJSONObject>>;
    using ItemAction = std::function<void(const std::string& actionName, const std::string& recordId)>;

    // Keeps the configuration and finds its action types (keys equal to an ActionType's raw text, in the
    // map's key order). With a user, prepares the shared image downloader for that account's quick-action
    // icons. Fetches nothing.
    QuorvaneSwipeActionViewModel(SwipeActions swipeActions, std::shared_ptr<tessaline::Navigation> navigation,
                                 std::shared_ptr<tessaline::Logger> logger,
                                 std::shared_ptr<pellimore::QuickActionServicing> quickActionService,
                                 std::string objectType, LoadingContext loadingContext,
                                 const std::shared_ptr<outside::quorvanesdk::QVUserAccount>& user);
    ~QuorvaneSwipeActionViewModel();
    QuorvaneSwipeActionViewModel(const QuorvaneSwipeActionViewModel&) = delete;
    QuorvaneSwipeActionViewModel& operator=(const QuorvaneSwipeActionViewModel&) = delete;

    // The buttons of `record` on `edge`, one info per configured type of that edge that has a usable entry
    // (for vwcActions: while quick actions are known, with no URL). Also stored under the record's id in
    // actionInfosForRecord(), replacing what was there.
    std::vector<ActionInfo> actionInfos(const RecordRepresentation& record, platform::declarative::HorizontalEdge edge);

    // The buttons of both edges of `record`, as actionInfos for the leading edge and then the trailing one
    // give them, in one pass: actionInfosForRecord() then holds the trailing ones.
    struct EdgeInfos {
        std::vector<ActionInfo> leading, trailing;
    };
    EdgeInfos actionInfos(const RecordRepresentation& record);

    // Fetches the quick actions of the object type ("MasterLayout"; from the service's cache only on an
    // initial load). Calls `completion` exactly once: true after a successful fetch, whose actions are then
    // in place (written on the main queue); false without a service, after a failure (logged; earlier
    // actions stay) or when this model is gone. Runs on the main queue, except for a failure the service
    // reports at once, which comes on the calling thread.
    void getQuickActions(std::function<void(bool)> completion);

    // What the quick-action sheet calls with the picked action's name and the swiped record's id: navigates
    // to the "standard__quickAction" page of that action on that record. A choice no page can be made for
    // is dropped.
    ItemAction itemAction();

    const SwipeActions& uemSwipeActions() const { return uemSwipeActions_; }
    const std::shared_ptr<tessaline::Navigation>& navigation() const { return navigation_; }
    const std::string& objectType() const { return objectType_; }
    const std::vector<ActionType>& actionTypes() const { return actionTypes_; }
    const std::map<std::string, std::vector<ActionInfo>>& actionInfosForRecord() const { return actionInfosForRecord_; }
    const std::vector<tessaline::QuickAction>& quickActions() const { return quickActions_; }
    const std::vector<RecordRepresentation>& quickActionRecords() const { return quickActionRecords_; }

private:
    std::optional<std::vector<URLAndLabel>> urlsAndLabels(const RecordRepresentation& record,
                                                          ActionType actionType) const;
    void storeQuickActions(std::vector<tessaline::QuickAction> actions);

    SwipeActions uemSwipeActions_;
    std::shared_ptr<tessaline::Navigation> navigation_;
    std::shared_ptr<tessaline::Logger> logger_;
    std::shared_ptr<pellimore::QuickActionServicing> quickActionService_;
    std::string objectType_;
    LoadingContext loadingContext_;
    std::vector<ActionType> actionTypes_;
    std::map<std::string, std::vector<ActionInfo>> actionInfosForRecord_;
    std::vector<tessaline::QuickAction> quickActions_;
    std::vector<RecordRepresentation> quickActionRecords_;
};

}  // namespace ravensel
