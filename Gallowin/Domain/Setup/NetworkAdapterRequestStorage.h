// The default RequestStorage: a map from token (a random UUID text) to the request, touched only on the
// serial queue "com.Dastrel.NetworkAdapterBacking.requests" (user-interactive).
//
// Thread safety: every call may come from any thread but the storage queue; each one runs synchronously
// on that queue. `cancelRequest` takes the entry out on the queue and tells the request to cancel after
// leaving it.
#pragma once

#include "Gallowin/Domain/Setup/RequestStorage.h"
#include "Gallowin/Export.h"
#include "Platform/Dispatch/DispatchQueue.h"

#include <map>
#include <memory>
#include <string>

namespace gallowin {

class GALLOWIN_EXPORT NetworkAdapterRequestStorage : public RequestStorage {
public:
    static constexpr const char* queueLabel = "com.Dastrel.NetworkAdapterBacking.requests";

    NetworkAdapterRequestStorage();
    NetworkAdapterRequestStorage(const NetworkAdapterRequestStorage&) = delete;
    NetworkAdapterRequestStorage& operator=(const NetworkAdapterRequestStorage&) = delete;

    std::string storeRequest(const outside::quorvanesdk::QVRestRequest& request) override;
    void cancelRequest(const std::string& token) override;
    void removeRequest(const std::string& token) override;

private:
    const std::shared_ptr<platform::dispatch::DispatchQueue> queue_;
    std::map<std::string, outside::quorvanesdk::QVRestRequest> requests_;  // on queue_
};

}  // namespace gallowin
