// The page host: shows one layout document as a full page, by the page state's loading state.
// - loading: the landing-page skeleton, pulsing (StencilUtilities) while it is on screen;
// - error or empty: the page-style error view; its retry calls `refresh`;
// - complete without a document: the same error view, and a failed page-view report
//   ("Failed to load RVL Page.");
// - complete: the child nodes of the document's root node (UVMMapper, with a page context holding the data
//   provider, the platform API, the loading context and the transaction), with pull-to-refresh unless the
//   root node's "pullToRefresh" property is the boolean false; and a successful page-view report.
//
// The page-view report stops the page state's transaction with an "RVLPage" page-view event (a
// Qv_OfflineApp_Rvl message from the "O11yCustomSchemaService" counting the children of the first
// "rvl/container") and then clears the transaction id, in every case; so the page view is reported once
// per transaction however often the page is built. Nothing is reported without an app id, a transaction id,
// a service provider, the schema service or the instrumentation.
//
// The host never fetches and never changes the loading state: retry and pull-to-refresh only call the
// owner's `refresh`, the pull on the main queue after the gesture has ended.
//
// Thread safety: a value; its body runs on the main thread, where the page state lives.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/LoadingContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaline {
class PlatformAPI;
}

namespace ravensel {

class DataProvider;
class RVLRootVM;

class RAVENSEL_EXPORT RVLRootView : public platform::declarative::Component {
public:
    RVLRootView(std::shared_ptr<RVLRootVM> viewModel, std::shared_ptr<DataProvider> dataProvider,
                std::shared_ptr<tessaline::PlatformAPI> api, std::optional<std::string> appId,
                std::function<void()> refresh);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::shared_ptr<RVLRootVM> viewModel;
    const std::shared_ptr<DataProvider> dataProvider;
    const std::shared_ptr<tessaline::PlatformAPI> api;
    const std::function<void()> refresh;
    const std::optional<std::string> appId;

private:
    platform::declarative::Element loadingView(platform::declarative::BuildContext& ctx) const;
    platform::declarative::Element completeView() const;
    platform::declarative::Element errorView() const;
    void closePageMarker(bool isSuccess, const std::optional<std::string>& statusMessage, LoadingContext loadingContext,
                         std::uint32_t numberOfItems) const;
};

}  // namespace ravensel
