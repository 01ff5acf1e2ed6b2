/*
 * Supplies the convenience forms of the data service on top of its virtual calls, so an
 * implementation has to provide only the callback versions. The shorter overloads fill in an
 * absent request context, the future forms turn a callback into a promise, and the publisher form
 * hands the service itself to a WirePublisher.
 */
#include "Dastrel/Sources/Core/DataServiceProtocol.h"

#include "Dastrel/Sources/Core/WirePublisher.h"
#include "Platform/Foundation/JSON.h"

namespace dastrel {

using platform::foundation::JSON;
using platform::reactive::Future;

void DataServiceProtocol::invokeAdapter(const std::string& adapterId, const std::string& config,
                                        AdapterCallback callback) {
    // The explicit std::nullopt selects the four-argument virtual overload; without it the call
    // would resolve to this function again.
    invokeAdapter(adapterId, config, std::nullopt, std::move(callback));
}

std::function<void()> DataServiceProtocol::executeAdapter(const std::string& adapterId, const std::string& config,
                                                          ExecuteCallback callback) {
    return executeAdapter(adapterId, config, std::nullopt, std::move(callback));
}

std::function<void()> DataServiceProtocol::subscribeToAdapter(const std::string& adapterId, const std::string& config,
                                                              AdapterCallback callback) {
    return subscribeToAdapter(adapterId, config, std::nullopt, std::move(callback));
}

Future<JSON> DataServiceProtocol::invokeAdapterFuture(const std::string& adapterId, const std::string& config,
                                                      const std::optional<AdapterRequestContext>& requestContext) {
    // The body captures the arguments by reference, which is valid only while this function runs,
    // so it has to run during the Future's construction. The promise is copied into the callback
    // instead, because the answer may come after this function has returned.
    return Future<JSON>([&](Future<JSON>::Promise promise) {
        invokeAdapter(adapterId, config, requestContext,
                      [promise](AdapterResult result) { promise(std::move(result)); });
    });
}

Future<JSON> DataServiceProtocol::invokeAdapterWithMetadataFuture(const std::string& adapterId,
                                                                  const std::string& config, const Metadata& metadata) {
    return Future<JSON>([&](Future<JSON>::Promise promise) {
        invokeAdapterWithMetadata(adapterId, config, metadata,
                                  [promise](AdapterResult result) { promise(std::move(result)); });
    });
}

Future<JSON> DataServiceProtocol::invokeAdapterWithDraftToReplaceFuture(const std::string& adapterId,
                                                                        const std::string& config,
                                                                        const std::string& draftIdToReplace) {
    return Future<JSON>([&](Future<JSON>::Promise promise) {
        invokeAdapterWithDraftToReplace(adapterId, config, draftIdToReplace,
                                        [promise](AdapterResult result) { promise(std::move(result)); });
    });
}

platform::reactive::Publisher<JSON> DataServiceProtocol::subscribeToAdapterPublisher(
    const std::string& adapterId, const std::string& config,
    const std::optional<AdapterRequestContext>& requestContext) {
    // shared_from_this() hands over shared ownership of the service and throws std::bad_weak_ptr
    // when no shared_ptr holds it.
    return WirePublisher(shared_from_this(), adapterId, config, requestContext).publisher();
}

}  // namespace dastrel
