/*
 * Shows a whole page according to its view model's loading state: a pulsing stencil, the node
 * tree, or an error view with a retry button. When a load completes, completeView also reports the
 * page view by closing the transaction whose id the view model holds. That id is shared, mutable
 * state: closePageMarker takes it out, so later bodies report nothing until a new one is set.
 */
#include "Ravensel/RVLComponents/RVLRootView.h"

#include "Outside/Observability/SchemaData.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/JSON.h"
#include "Ravensel/Mapper/UVMMapper.h"
#include "Ravensel/RVLComponents/RVLErrorView.h"
#include "Ravensel/RVLComponents/ViewModels/RVLRootVM.h"
#include "Ravensel/Utilities/O11yUtilities.h"
#include "Ravensel/Utilities/StencilUtilities.h"
#include "Ravensel/Utilities/UVMViewLookup.h"
#include "Skelmira/O11yCustomSchemaRequesting.h"
#include "Skelmira/QuillomarData.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

#include <google/protobuf/message.h>

namespace ravensel {

namespace d = platform::declarative;
using tessaline::InstrumentationEvent;

namespace {

// On unless the root node's "pullToRefresh" is the boolean false.
bool pullToRefreshEnabled(const kestrimo::UVMView& root) {
    // Only a boolean false turns it off; a value of another kind, such as the text "false", leaves
    // it on.
    const auto found = root.properties.find("pullToRefresh");
    return found == root.properties.end() || found->second.boolValue() != false;
}

skelmira::O11yStatusSchema pageStatus(bool isSuccess, const std::optional<std::string>& statusMessage,
                                      LoadingContext loadingContext) {
    // A pull gives "NetworkFallbackToCache" with true as the last argument; any other loading
    // context gives "ReturnCacheAndRefresh" with false.
    const bool pulled = loadingContext == LoadingContext::pullToRefresh;
    return skelmira::O11yStatusSchema(
        isSuccess, statusMessage, pulled ? "NetworkFallbackToCache" : "ReturnCacheAndRefresh", std::nullopt, pulled);
}

InstrumentationEvent pageViewEvent(const google::protobuf::Message& schema) {
    platform::foundation::JSON attributes = {{skelmira::QuillomarData, outside::observability::schemaDataJSON(schema)}};
    return InstrumentationEvent(
        "RVLPage", std::move(attributes), InstrumentationEvent::SchemaType::pageView, std::nullopt, std::nullopt,
        InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt), std::nullopt, std::nullopt);
}

}  // namespace

RVLRootView::RVLRootView(std::shared_ptr<RVLRootVM> viewModel, std::shared_ptr<DataProvider> dataProvider,
                         std::shared_ptr<tessaline::PlatformAPI> api, std::optional<std::string> appId,
                         std::function<void()> refresh)
    : viewModel(std::move(viewModel)),
      dataProvider(std::move(dataProvider)),
      api(std::move(api)),
      refresh(std::move(refresh)),
      appId(std::move(appId)) {}

d::Element RVLRootView::body(d::BuildContext& ctx) const {
    // Observing comes first so that this view is rebuilt when the view model publishes, whichever
    // branch is taken.
    ctx.observe(viewModel);
    switch (viewModel->loadingState.get()) {
        case LoadingState::loading: return loadingView(ctx);
        case LoadingState::complete: return completeView();
        case LoadingState::error:
        case LoadingState::empty: break;
    }
    // Error and empty share this view, and on this path the page transaction is left open.
    return errorView();
}

d::Element RVLRootView::loadingView(d::BuildContext& ctx) const {
    // The stencil object is kept as state, so rebuilding while loading continues with the same
    // one.
    auto stencil =
        ctx.stateObject<StencilUtilities>("stencilUtils", [] { return std::make_shared<StencilUtilities>(); });
    return StencilUtilities::pulsing(stencil->makeLandingPageStencil(), stencil, ctx);
}

d::Element RVLRootView::completeView() const {
    const auto root = viewModel->uvmRoot.get();
    const auto loadingContext = viewModel->loadingContext;
    // A completed load can still lack a root; it is reported as a failure with zero items and
    // drawn as an error.
    if (!root) {
        closePageMarker(false, "Failed to load RVL Page.", loadingContext, 0);
        return errorView();
    }
    // The transaction id must be copied into the page context before closePageMarker runs below,
    // because that call clears it in the view model and the children would otherwise receive none.
    ComponentContext pageContext(std::nullopt, dataProvider, api, nullptr, std::nullopt, kestrimo::FreeJSONObject{},
                                 loadingContext, viewModel->transactionId);
    auto content = d::component<UVMMapper>(root->view, std::move(pageContext));
    if (pullToRefreshEnabled(root->view)) {
        content.refreshable([refresh = refresh] {
            // The refresh is queued on the main queue and does not run inside the gesture's
            // handler. Both lambdas hold copies of the callback, so neither needs this view.
            platform::dispatch::DispatchQueue::main()->async([refresh] {
                if (refresh) refresh();
            });
        });
    }
    closePageMarker(true, std::nullopt, loadingContext, getChildViewCount(root->view, "rvl/container"));
    return content;
}

d::Element RVLRootView::errorView() const {
    // The button is always shown; without a refresh callback, a tap does nothing.
    return d::component<RVLErrorView>(ErrorViewStyle::page, true, std::nullopt, std::nullopt, [refresh = refresh] {
        if (refresh) refresh();
    });
}

void RVLRootView::closePageMarker(bool isSuccess, const std::optional<std::string>& statusMessage,
                                  LoadingContext loadingContext, std::uint32_t numberOfItems) const {
    // Taking the id and clearing it in one step keeps a second body from stopping the same
    // transaction again. It happens before the checks, so an id is used up even when, for example,
    // appId is missing and nothing is sent.
    const auto transactionId = std::exchange(viewModel->transactionId, std::nullopt);
    if (!transactionId || !appId || !api || !api->serviceProvider()) return;
    auto schemaService =
        api->serviceProvider()->service<skelmira::O11yCustomSchemaRequesting>(O11yUtilities::serviceIdentifier());
    if (!schemaService) return;
    const auto schema = schemaService->rvlSchema("page", *appId, numberOfItems, std::nullopt, std::nullopt,
                                                 pageStatus(isSuccess, statusMessage, loadingContext));
    // Instrumentation is optional: without it the event is dropped silently.
    if (api->instrumentation()) api->instrumentation()->stopTransaction(*transactionId, pageViewEvent(*schema));
}

}  // namespace ravensel
