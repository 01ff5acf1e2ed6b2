// How any library reaches the worker-side services of the signed-in user's web runtime: its prefetch
// service, record data service, draft queue and draft manager. The service is registered as
// ("GallowinManager", 1); callers find it in the registry and use only this interface.
//
// Each request calls its callback exactly once with the object or an error. The prefetch service, data
// service and draft manager are handed out at once, on the caller's thread; before the worker is ready
// they record what they are asked and replay it later. The draft queue exists only once the worker is
// ready, so asking for it may boot the runtime first.
//
// Thread safety: as the implementation states.
#pragma once

#include "Gallowin/Export.h"
#include "Platform/Foundation/Error.h"
#include "Tessaline/Service.h"

#include <functional>
#include <memory>

namespace corvessa {
class PrefetchService;
}
namespace dastrel {
class DataServiceProtocol;
class DraftManagerProtocol;
class DraftQueue;
}  // namespace dastrel

namespace gallowin {

class GALLOWIN_EXPORT GallowinRequesting : public tessaline::Service {
public:
    template <class T>
    using Callback = std::function<void(std::shared_ptr<T>, platform::foundation::ErrorPtr)>;

    virtual void requestPrefetchService(Callback<corvessa::PrefetchService> callback) = 0;
    virtual void requestDataService(Callback<dastrel::DataServiceProtocol> callback) = 0;
    virtual void requestDraftQueue(Callback<dastrel::DraftQueue> callback) = 0;
    virtual void requestDraftManager(Callback<dastrel::DraftManagerProtocol> callback) = 0;
};

}  // namespace gallowin
