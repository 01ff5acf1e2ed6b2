/*
 * Builds the screen for one page reference when its view loads: it makes the hybrid view
 * controller, embeds it alone or below a status strip and an action bar, boots the runtime unless
 * it is ready and registers for the idle report. The container and the data source are read during
 * that step, so they have to be set earlier. Each later appearance asks the draft queue about the
 * record and shows or hides the strip. Callbacks that may outlive the page hold it weakly and lock
 * it when they run.
 */
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"

#include "Corvessa/Container/HybridContainer.h"
#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Dastrel/Sources/Core/DraftManagerState.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/GallowinManaging.h"
#include "Nolvaren/Classes/Domain/Data/NolvarenActionBarDataSource.h"
#include "Nolvaren/Classes/Domain/Data/NolvarenIconFetcher.h"
#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Nolvaren/Classes/Presentation/Views/NolvarenStatusView.h"
#include "Pellimore/Services/QuickActionService/PageReferenceQuickAction.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/RelativeDateFormat.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/StackView.h"
#include "Ravensel/Extensions/Palette.h"
#include "Skelmira/O11yChildContextProvider.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/InstrumentationEvent.h"
#include "Tessaline/ServiceProvider.h"
#include "Yarrowel/ActionBar/NativeActionBarView.h"
#include "Yarrowel/Configuration/YarrowelAppearance.h"
#include "Yarrowel/Configuration/YarrowelConfiguration.h"

namespace nolvaren {

namespace ui = platform::ui;
using platform::foundation::ErrorPtr;
using platform::foundation::JSON;

namespace {

constexpr const char* kNavigationEvent = "Navigation";
const tessaline::ServiceIdentifier kGallowinManager{"GallowinManager", 1};

tessaline::InstrumentationEvent navigationStartEvent() {
    return tessaline::InstrumentationEvent(
        kNavigationEvent, std::nullopt, tessaline::InstrumentationEvent::SchemaType::interaction, std::nullopt,
        std::nullopt, tessaline::InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt),
        std::nullopt, std::nullopt);
}

// The values of `object` when all of them are texts; none otherwise.
std::optional<std::map<std::string, std::string>> pageTextMap(const JSON& object) {
    if (!object.is_object()) return std::nullopt;
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : object.items()) {
        // One value that is not text rejects the whole object: {"a":"x","b":1} gives none, whereas
        // {} gives an empty map.
        if (!value.is_string()) return std::nullopt;
        texts.emplace(key, value.get<std::string>());
    }
    return texts;
}

std::string describeContext(const outside::observability::InstrumentationContext& context) {
    // A missing parent activity is written as null, so the logged object has the same three keys
    // either way.
    return JSON{{"traceId", context.traceId},
                {"parentActivityId", context.parentActivityId ? JSON(*context.parentActivityId) : JSON(nullptr)},
                {"isRootActivitySampled", context.isRootActivitySampled}}
        .dump();
}

// The view must already be inside the container, because constraints can be activated only between
// views with a common ancestor; both callers add it first.
void pinToAllEdges(ui::View& view, ui::View& container) {
    ui::LayoutConstraint::activate({
        view.topAnchor().constraint(container.topAnchor()),
        view.leadingAnchor().constraint(container.leadingAnchor()),
        view.trailingAnchor().constraint(container.trailingAnchor()),
        view.bottomAnchor().constraint(container.bottomAnchor()),
    });
}

// The bar keeps its presenter provider strongly and the controller's view keeps the bar, so the bar gets
// this stand-in, which holds the controller weakly.
class WeakPresenterProvider : public yarrowel::YarrowelMoreActionsPresenterProvider {
public:
    explicit WeakPresenterProvider(std::weak_ptr<NolvarenViewController> controller)
        : controller_(std::move(controller)) {}
    // Locks the controller anew for each request and answers null once it is gone.
    std::shared_ptr<ui::ViewController> presenter(yarrowel::NativeActionBarView& bar) override {
        auto controller = controller_.lock();
        return controller ? controller->presenter(bar) : nullptr;
    }

private:
    std::weak_ptr<NolvarenViewController> controller_;
};

}  // namespace

NolvarenViewController::NolvarenViewController(tessaline::PageReference destinationPageRef,
                                               std::shared_ptr<tessaline::Instrumentation> instrumentation)
    : destinationPageRef_(std::move(destinationPageRef)), instrumentation_(std::move(instrumentation)) {
    // The id is kept because navigationContext looks up the tracing context with it. Without
    // instrumentation it stays none and the web page starts without a context.
    if (instrumentation_) navRootID_ = instrumentation_->startTransaction(navigationStartEvent());
}

NolvarenViewController::~NolvarenViewController() = default;

// Works only once a shared_ptr owns the controller, so it must not be called from the constructor.
std::weak_ptr<NolvarenViewController> NolvarenViewController::weakSelf() {
    return std::static_pointer_cast<NolvarenViewController>(shared_from_this());
}

bool NolvarenViewController::isViewPage() const { return pellimore::isViewAction(destinationPageRef_); }

// Without a route initializeHybridViewController makes no web page at all, while a missing or
// dropped state merely becomes an empty map.
std::optional<corvessa::PageReferenceRoute> NolvarenViewController::pageRefRoute() const {
    auto attributes = pageTextMap(destinationPageRef_.attributes());
    if (!attributes) return std::nullopt;
    const auto& state = destinationPageRef_.state();
    auto texts = state ? pageTextMap(*state) : std::nullopt;
    return corvessa::PageReferenceRoute{
        corvessa::PageRef{destinationPageRef_.type(), std::move(*attributes), texts.value_or(std::map<std::string, std::string>{})}};
}

void NolvarenViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    navigationItem().largeTitleDisplayMode = ui::LargeTitleDisplayMode::never;
    if (auto navigation = navigationController()) {
        ui::NavigationBarAppearance clear;
        clear.background = ui::NavigationBarAppearance::Background::transparent;
        clear.shadowImage = ui::Image();
        navigation->navigationBar().standardAppearance = clear;
        navigation->navigationBar().isTranslucent = true;
    }
    initializeHybridViewController();
}

void NolvarenViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Asked again at each appearance, since the queue may have changed while the page was covered.
    refreshPendingChangeStatus();
}

void NolvarenViewController::initializeHybridViewController() {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto route = pageRefRoute();
    // A hybrid controller once made is kept, so a repeated call neither embeds a second page nor
    // boots the container again.
    if (!hybridContainer_ || !route || hybridViewController_) return;
    hybridViewController_ =
        ui::make<corvessa::HybridViewController>(*route, hybridContainer_, std::nullopt, navigationContext());
    // The delegates are set before the page is embedded and the container booted, so that a
    // callback from those steps already finds them.
    hybridViewController_->setNavigationDelegate(weakSelf());
    hybridViewController_->setToastDelegate(weakSelf());
    hybridViewController_->setRoutingDelegate(weakSelf());
    embedHybridViewController();
    bootContainerUnlessReady();
    registerForIdleReport();
}

std::optional<outside::observability::InstrumentationContext> NolvarenViewController::navigationContext() const {
    auto provider = o11yChildContextProvider_.lock();
    // Needs both a transaction id and a living provider. A missing context is no failure: it is
    // logged and the page is made without one.
    auto context = navRootID_ && provider ? provider->context(*navRootID_) : nullptr;
    if (!context) {
        NolvarenLogger::log("Check why NavigationContext is nil!!!", tessaline::LogLevel::info);
        return std::nullopt;
    }
    NolvarenLogger::log("NavigationContext Context = " + describeContext(*context), tessaline::LogLevel::info);
    return *context;
}

void NolvarenViewController::embedHybridViewController() {
    // Follows the usual containment order: the child is linked to its parent, its view is added,
    // and didMove then tells the child that the move is complete.
    addChild(hybridViewController_);
    if (isViewPage()) {
        layoutWithActionBar();
    } else {
        layoutAlone();
    }
    hybridViewController_->didMove(this);
}

void NolvarenViewController::layoutAlone() {
    auto web = hybridViewController_->view();
    // Turned off so that the edge constraints alone place the view; constraints derived from its
    // frame could conflict with them.
    web->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(web);
    pinToAllEdges(*web, *view());
}

void NolvarenViewController::layoutWithActionBar() {
    // Both calls come before the stack is built, because it takes the strip's wrapper and the bar
    // as its first two rows.
    initializeActionBar();
    initializeStatusView();
    auto web = hybridViewController_->view();
    web->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto stack = ui::make<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{statusViewWrapper_, actionBar_, web});
    stack->axis = ui::Axis::vertical;
    stack->alignment = ui::StackAlignment::center;
    stack->setBackgroundColor(ui::Color::clear());
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    stack->setCustomSpacing(8, *actionBar_);
    view()->addSubview(stack);
    // Centre alignment does not stretch the rows, so the bar and the web page get explicit widths.
    // In a stack 390 wide the bar is 390 - 32 = 358, which leaves 16 on either side like the
    // strip's insets, and the web page is the full 390.
    ui::LayoutConstraint::activate({
        actionBar_->widthAnchor().constraint(stack->widthAnchor(), 1, -32),
        web->widthAnchor().constraint(stack->widthAnchor()),
    });
    // The layer has no safe-area guide; the hosting screen places this view inside the safe area.
    pinToAllEdges(*stack, *view());
    view()->setBackgroundColor(ravensel::UIColorPalette::gray3());
}

void NolvarenViewController::initializeActionBar() {
    if (actionBar_) return;
    // The bar's configuration carries the closures below, so they capture the controller weakly; a
    // strong capture could keep the page alive through its own bar.
    std::weak_ptr<NolvarenViewController> weak = weakSelf();
    yarrowel::YarrowelConfiguration configuration(
        [] {
            using Colors = yarrowel::YarrowelAppearance::Colors;
            using Fonts = yarrowel::YarrowelAppearance::Fonts;
            return std::make_shared<yarrowel::YarrowelAppearance>(
                Colors::blue(), Colors::moreActions(), Fonts::moreActions(), Colors::actionTitle(),
                ui::Font::system(11, ui::FontWeight::regular), Colors::iconBackgroud(), false);
        },
        [weak] {
            auto self = weak.lock();
            // When the controller is gone, a fetcher is still made, only with a null service
            // provider.
            return std::make_shared<NolvarenIconFetcher>(self ? self->serviceProvider_ : nullptr);
        },
        [weak] { return std::make_shared<WeakPresenterProvider>(weak); });
    auto bar = ui::make<yarrowel::NativeActionBarView>(ui::Rect{}, configuration);
    bar->dataSource = actionsDataSource_;
    bar->delegate = weak;
    bar->setBackgroundColor(ravensel::UIColorPalette::gray3());
    actionBar_ = bar;
    if (actionsDataSource_) {
        // The data source is given the bar before it starts loading, so that the bar is known when
        // the actions arrive.
        actionsDataSource_->setActionBar(bar);
        actionsDataSource_->loadData();
    }
}

void NolvarenViewController::initializeStatusView() {
    if (statusViewWrapper_) return;
    auto wrapper = ui::make<ui::View>();
    wrapper->setBackgroundColor(ui::Color::clear());
    auto strip = ui::make<NolvarenStatusView>();
    strip->setTranslatesAutoresizingMaskIntoConstraints(false);
    wrapper->addSubview(strip);
    ui::LayoutConstraint::activate({
        strip->topAnchor().constraint(wrapper->topAnchor()),
        strip->bottomAnchor().constraint(wrapper->bottomAnchor()),
        strip->leadingAnchor().constraint(wrapper->leadingAnchor(), 16),
        strip->trailingAnchor().constraint(wrapper->trailingAnchor(), -16),
    });
    // Stays hidden until refreshPendingChangeStatus finds a queued draft, so the page does not
    // open with an empty strip.
    wrapper->setHidden(true);
    // Both fields are set together, which lets refreshPendingChangeStatus test statusView_ alone
    // and then use the wrapper as well.
    statusViewWrapper_ = wrapper;
    statusView_ = strip;
}

// The caller has already checked that there is a container. As it is shared, the runtime may be
// ready from earlier use; in every other state bootstrap is called.
void NolvarenViewController::bootContainerUnlessReady() {
    if (hybridContainer_->runtimeController()->state().kind == corvessa::RuntimeState::Kind::ready) {
        NolvarenLogger::log("runtime is in ready state!", tessaline::LogLevel::info);
        return;
    }
    NolvarenLogger::log("Calling container bootstrap as runtime is not in ready state!", tessaline::LogLevel::info);
    hybridContainer_->bootstrap();
}

void NolvarenViewController::registerForIdleReport() {
    auto manager = serviceProvider_ ? serviceProvider_->service<gallowin::GallowinManaging>(kGallowinManager) : nullptr;
    auto bootstrapper = manager ? manager->bootstrapper() : nullptr;
    // Each link of this chain may be missing, and the page then goes without an idle report.
    if (!bootstrapper || !bootstrapper->app()) return;
    bootstrapper->app()->setOnIdleProvider(std::static_pointer_cast<gallowin::VSDKOnIdleProvider>(weakSelf().lock()));
}

void NolvarenViewController::refreshPendingChangeStatus() {
    auto recordId = pellimore::recordId(destinationPageRef_);
    // Only view pages have a strip, so other pages and references without a record id ask nothing.
    if (!recordId || !statusView_) return;
    std::weak_ptr<NolvarenViewController> weak = weakSelf();
    pendingItem(*recordId, [weak](std::optional<dastrel::DraftQueueItem> item, ErrorPtr) {
        // The answer can arrive on any thread, but views belong to the main queue. The controller
        // is therefore locked after the switch, and a page closed in the meantime is left alone.
        platform::dispatch::DispatchQueue::main()->async([weak, item = std::move(item)] {
            auto self = weak.lock();
            if (!self) return;
            if (item) self->statusView_->messageView()->setText(message(*item));
            // The error is not looked at here: a failed request hides the strip just as a queue
            // without the record does.
            self->statusViewWrapper_->setHidden(!item);
        });
    });
}

// Works in two steps, first requesting the draft manager and then its queue. Each early exit calls
// the completion before it returns, which a new exit must do too, or the caller is left waiting.
void NolvarenViewController::pendingItem(const std::string& recordId, PendingItemCompletion completion) {
    // Uses the same service identifier as registerForIdleReport, but asks for the interface that
    // hands out the draft manager.
    auto requesting = serviceProvider_ ? serviceProvider_->service<gallowin::GallowinRequesting>(kGallowinManager) : nullptr;
    if (!requesting) {
        completion(std::nullopt, nullptr);
        return;
    }
    std::weak_ptr<NolvarenViewController> weak = weakSelf();
    requesting->requestDraftManager([weak, recordId, completion](std::shared_ptr<dastrel::DraftManagerProtocol> manager,
                                                                 ErrorPtr error) {
        if (error) {
            NolvarenLogger::log("====> NolvarenViewActionController Fail to request DraftManager: " + error->description(),
                                tessaline::LogLevel::error);
            completion(std::nullopt, error);
            return;
        }
        // With the page gone the queue is not fetched, yet the completion still runs, with neither
        // item nor error.
        if (!manager || weak.expired()) {
            completion(std::nullopt, nullptr);
            return;
        }
        // The record id and the completion are copied in, because the queue may answer after the
        // outer callback has returned.
        manager->getQueue([recordId, completion](platform::foundation::Result<dastrel::DraftManagerState> result) {
            if (result.isFailure()) {
                NolvarenLogger::log("====> NolvarenViewActionController getDraftQueue error = " +
                                        result.error()->description(),
                                    tessaline::LogLevel::error);
                completion(std::nullopt, result.error());
                return;
            }
            const auto& items = result.value().items;
            auto found = std::find_if(items.begin(), items.end(),
                                      [&](const dastrel::DraftQueueItem& item) { return item.targetId == recordId; });
            // The item is copied out, since the list belongs to the result and does not outlast
            // it. If a record has two entries, the one listed first is reported.
            completion(found == items.end() ? std::nullopt : std::optional(*found), nullptr);
        });
    });
}

std::string NolvarenViewController::message(const dastrel::DraftQueueItem& item) {
    // The timestamp counts milliseconds, so 90000 is one and a half minutes after the start of
    // 1970. A double holds whole numbers up to 2^53 exactly, far beyond present-day times.
    const auto date = platform::foundation::Date::fromMillisecondsSince1970(static_cast<double>(item.timestamp));
    return "Last updated " +
           platform::foundation::formatRelativeMediumDateShortTime(date, platform::dispatch::currentClock().now(),
                                                                  platform::foundation::TimeZone::current(),
                                                                  platform::foundation::currentLocale());
}

// Hands out a strong reference; the bar reaches it through WeakPresenterProvider and so need not
// store the controller itself.
std::shared_ptr<ui::ViewController> NolvarenViewController::presenter(yarrowel::NativeActionBarView&) {
    return shared_from_this();
}

}  // namespace nolvaren
