// Tells a runtime controller how its web view's main-frame loads go: a load that starts replaces the
// page's runtime, a load that fails (not one stopped by a newer load or a policy) fails the runtime.
//
// Observing loads directly, beside the replaceable navigation policy, keeps failures reported whatever
// policy a host installs.
//
// Thread safety: called on the main queue.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/MHC/RuntimeController.h"
#include "Platform/Web/MainFrameLoadObserver.h"

#include <memory>

namespace corvessa {

class CORVESSA_EXPORT RuntimeLoadObserver : public platform::web::MainFrameLoadObserver {
public:
    explicit RuntimeLoadObserver(std::weak_ptr<RuntimeController> controller) : controller_(std::move(controller)) {}

    void loadDidStart(const std::string& urlText) override;
    void loadDidFail(const platform::web::LoadFailure& failure) override;

private:
    std::weak_ptr<RuntimeController> controller_;
};

}  // namespace corvessa
