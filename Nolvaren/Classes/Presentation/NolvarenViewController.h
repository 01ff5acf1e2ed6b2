// Shows one quick-action page reference as a page of the web runtime in the plugin's shared hybrid
// container. It owns the HybridViewController that routes the container to the page and is that
// controller's navigation, toast and routing delegate: the page's navigation requests go to the host
// navigator as destinations, its toasts as "native__displayToast" page references, a failed route is
// replaced by the "rvl/404" page. View pages (action names ending ".view") get, above the web page, the
// pending-change strip and a native action bar of the record's quick actions.
//
// It reports the "Navigation" transaction from its creation until the runtime is idle after a
// successful route (or until the route fails), at most once.
//
// Texts the page sends (navigation targets, toasts) are data: they are decoded as JSON, re-encoded as
// JSON values and logged, never put into script or markup. A web-page destination whose URL is not
// http or https is dropped and logged.
//
// Ownership: made with platform::ui::make; holds the shared container strongly; the hybrid view
// controller, the action bar and the idle report hold it weakly.
//
// Thread safety: main queue only. The idle report may arrive on any thread and is moved to the main
// queue; draft-manager answers are moved there too.
#pragma once

#include "Corvessa/Container/HybridViewController.h"
#include "Corvessa/Container/HybridViewNavigationDelegate.h"
#include "Corvessa/Container/HybridViewRoutingDelegate.h"
#include "Corvessa/Container/HybridViewToastDelegate.h"
#include "Gallowin/Domain/Runtime/VSDKOnIdleProvider.h"
#include "Nolvaren/Export.h"
#include "Platform/UI/ViewController.h"
#include "Tessaline/PageReference.h"
#include "Yarrowel/ActionBar/NativeActionBarHostInterfaces.h"
#include "Yarrowel/Configuration/YarrowelMoreActionsPresenterProvider.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dastrel {
struct DraftQueueItem;
}
namespace skelmira {
class O11yChildContextProvider;
}
namespace tessaline {
class Instrumentation;
class Destination;
class Navigation;
class PageReferenceDestination;
class ServiceProvider;
}  // namespace tessaline
namespace yarrowel {
class NativeActionBarView;
}

namespace nolvaren {

class NolvarenActionBarDataSource;
class NolvarenStatusView;

class NOLVAREN_EXPORT NolvarenViewController : public platform::ui::ViewController,
                                               public corvessa::HybridViewNavigationDelegate,
                                               public corvessa::HybridViewToastDelegate,
                                               public corvessa::HybridViewRoutingDelegate,
                                               public gallowin::VSDKOnIdleProvider,
                                               public yarrowel::NativeActionBarViewDelegate,
                                               public yarrowel::YarrowelMoreActionsPresenterProvider {
public:
    using PendingItemCompletion =
        std::function<void(std::optional<dastrel::DraftQueueItem>, platform::foundation::ErrorPtr)>;

    // Starts the "Navigation" transaction when `instrumentation` is given.
    NolvarenViewController(tessaline::PageReference destinationPageRef,
                           std::shared_ptr<tessaline::Instrumentation> instrumentation);
    ~NolvarenViewController() override;

    // Filled by the plugin's navigation right after creation, before the view loads.
    void setHybridContainer(std::shared_ptr<corvessa::HybridContainer> container) { hybridContainer_ = std::move(container); }
    void setNavigation(std::shared_ptr<tessaline::Navigation> navigation) { navigation_ = std::move(navigation); }
    void setServiceProvider(std::shared_ptr<tessaline::ServiceProvider> provider) { serviceProvider_ = std::move(provider); }
    void setO11yChildContextProvider(std::weak_ptr<skelmira::O11yChildContextProvider> provider) {
        o11yChildContextProvider_ = std::move(provider);
    }
    void setActionsDataSource(std::shared_ptr<NolvarenActionBarDataSource> source) { actionsDataSource_ = std::move(source); }

    const tessaline::PageReference& destinationPageRef() const { return destinationPageRef_; }
    const std::shared_ptr<corvessa::HybridContainer>& hybridContainer() const { return hybridContainer_; }
    const std::shared_ptr<tessaline::Navigation>& navigation() const { return navigation_; }
    const std::shared_ptr<tessaline::ServiceProvider>& serviceProvider() const { return serviceProvider_; }
    const std::shared_ptr<corvessa::HybridViewController>& hybridViewController() const { return hybridViewController_; }
    const std::shared_ptr<yarrowel::NativeActionBarView>& actionBar() const { return actionBar_; }
    const std::shared_ptr<NolvarenStatusView>& statusView() const { return statusView_; }
    const std::shared_ptr<platform::ui::View>& statusViewWrapper() const { return statusViewWrapper_; }
    const std::shared_ptr<NolvarenActionBarDataSource>& actionsDataSource() const { return actionsDataSource_; }
    // The last route's outcome: none before any.
    std::optional<bool> navigationIsSucess() const { return navigationIsSucess_; }
    // The running "Navigation" transaction; none once stopped.
    const std::optional<std::string>& navRootID() const { return navRootID_; }

    // The route of the page reference: none when an attribute is not text; a state with a value that
    // is not text is dropped.
    std::optional<corvessa::PageReferenceRoute> pageRefRoute() const;

    // "Last updated " and the item's time in the relative medium-date, short-time form of the device.
    static std::string message(const dastrel::DraftQueueItem& item);

    // Asks the draft queue for the first item of `recordId`; `completion` runs exactly once, on any
    // thread, with the item (or none) and the error of the draft services (or none).
    void pendingItem(const std::string& recordId, PendingItemCompletion completion);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string debugName() const override { return "NolvarenViewController"; }

    // Always false: the container routes.
    bool routeTo(const corvessa::PageReferenceRoute& route, corvessa::HybridViewController& from,
                 RouteCompletion completion) override;
    void routeDidStart(corvessa::HybridViewController& viewController, const corvessa::PageReferenceRoute& route) override;
    void routeDidSucceed(corvessa::HybridViewController& viewController, const corvessa::PageReferenceRoute& route) override;
    // Stops "Navigation" unsuccessfully and replaces this page with the "rvl/404" page.
    void routeDidFail(corvessa::HybridViewController& viewController, const corvessa::PageReferenceRoute& route,
                      platform::foundation::ErrorPtr error) override;

    // Replace: a page reference replaces this page on the navigation stack (or, without one, is
    // navigated to); anything else is navigated to.
    void navigate(corvessa::HybridViewController& viewController, const std::string& pageReference, bool replace) override;
    // Pops the navigation stack, or sends a "back" page reference to the navigator.
    void back(corvessa::HybridViewController& viewController) override;
    void showToast(const corvessa::ToastModel& toast) override;

    // Stops "Navigation" successfully after a successful route; any thread.
    void webviewOnIdle(double timestamp) override;

    // Opens the quick action at `index` of the bar for this page's record.
    void didSelectAction(int index) override;
    // This controller presents the more-actions sheet.
    std::shared_ptr<platform::ui::ViewController> presenter(yarrowel::NativeActionBarView& bar) override;

private:
    std::weak_ptr<NolvarenViewController> weakSelf();
    bool isViewPage() const;
    void initializeHybridViewController();
    std::optional<outside::observability::InstrumentationContext> navigationContext() const;
    void embedHybridViewController();
    void layoutAlone();
    void layoutWithActionBar();
    void initializeActionBar();
    void initializeStatusView();
    void bootContainerUnlessReady();
    void registerForIdleReport();
    void refreshPendingChangeStatus();
    void stopNavigationEvent(bool success);
    void replacePage(const tessaline::PageReferenceDestination& destination);
    void replacementFallback(const tessaline::Destination& destination);
    void go(std::string_view pageReferenceJSON, bool replace);

    std::shared_ptr<corvessa::HybridContainer> hybridContainer_;
    const tessaline::PageReference destinationPageRef_;
    std::shared_ptr<tessaline::Navigation> navigation_;
    const std::shared_ptr<tessaline::Instrumentation> instrumentation_;
    std::weak_ptr<skelmira::O11yChildContextProvider> o11yChildContextProvider_;
    std::shared_ptr<corvessa::HybridViewController> hybridViewController_;
    std::optional<bool> navigationIsSucess_;
    std::shared_ptr<yarrowel::NativeActionBarView> actionBar_;
    std::shared_ptr<NolvarenStatusView> statusView_;
    std::shared_ptr<platform::ui::View> statusViewWrapper_;
    std::shared_ptr<tessaline::ServiceProvider> serviceProvider_;
    std::shared_ptr<NolvarenActionBarDataSource> actionsDataSource_;
    std::optional<std::string> navRootID_;
};

}  // namespace nolvaren
