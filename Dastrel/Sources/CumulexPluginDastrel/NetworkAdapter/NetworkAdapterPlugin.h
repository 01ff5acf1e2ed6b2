// The bridge plugin "DastrelNetworkAdapter" through which a worker's record-data library sends HTTP
// requests: "sendRequest"(request, onResponse, onError) returns the adapter's cancel token at once,
// "cancelRequest"(token) passes a cancellation on.
//
// A POST whose text body mentions "namedEntries" is rebuilt, when the body describes a form whose file
// bytes are all in the binary store, into a multipart/form-data request; any failure of the rebuild
// sends the request unchanged. Results are handed back one at a time from a delivery queue, waiting
// results of higher-priority requests first (high, then normal or none, then background). Each request
// gets at most one result: whichever of the adapter's callbacks comes first.
//
// Thread safety: every operation may be called from any thread; the callbacks run on the delivery queue.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStore.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/NetworkAdapter.h"
#include "Outside/Cumulex/Plugin.h"
#include "Platform/Dispatch/OperationQueue.h"

#include <functional>
#include <memory>
#include <string>

namespace dastrel {

class DASTREL_EXPORT NetworkAdapterPlugin : public outside::cumulex::Plugin,
                                            public std::enable_shared_from_this<NetworkAdapterPlugin> {
public:
    static std::shared_ptr<NetworkAdapterPlugin> make(std::shared_ptr<NetworkAdapter> networkAdapter,
                                                      std::shared_ptr<BinaryStore> binaryStore);

    NetworkAdapterPlugin(const NetworkAdapterPlugin&) = delete;
    NetworkAdapterPlugin& operator=(const NetworkAdapterPlugin&) = delete;

    std::string pluginNamespace() const override { return "DastrelNetworkAdapter"; }
    void bind(outside::cumulex::Binder& binder) override;

    // Sends `request` (rebuilt as a multipart request where it describes one) through the adapter and
    // returns the adapter's token. Exactly one of the callbacks is called at most once, from the
    // delivery queue.
    std::string sendRequest(const Request& request, NetworkAdapter::ResponseHandler onResponse,
                            NetworkAdapter::ErrorHandler onError);
    void cancelRequest(const std::string& token);

    // True for a POST whose text body contains "namedEntries".
    static bool shouldBuildFormDataRequest(const Request& request);
    // The delivery queue priority of a request's result: 8 for high, 0 for normal or none, -8 for
    // background.
    static int operationQueuePriority(const std::optional<RequestPriority>& priority);

private:
    NetworkAdapterPlugin(std::shared_ptr<NetworkAdapter> networkAdapter, std::shared_ptr<BinaryStore> binaryStore);

    // The multipart form of `request`, or `request` itself when its body describes no form whose parts
    // can all be built.
    Request multipartFormRequest(const Request& request) const;

    std::shared_ptr<NetworkAdapter> networkAdapter_;
    std::shared_ptr<BinaryStore> binaryStore_;
    std::shared_ptr<platform::dispatch::OperationQueue> responseQueue_;
};

}  // namespace dastrel
