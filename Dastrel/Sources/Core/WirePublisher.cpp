/*
 * Turns adapter subscriptions into a reactive stream: subscribing to the publisher calls the data
 * service, whose results are passed on as values or a failure completion.
 */
#include "Dastrel/Sources/Core/WirePublisher.h"

#include "Dastrel/Sources/Core/DataServiceProtocol.h"
#include "Platform/Foundation/JSON.h"

namespace dastrel {

using platform::foundation::JSON;
using platform::reactive::Completion;
using platform::reactive::Publisher;
using platform::reactive::Subscriber;

WirePublisher::WirePublisher(std::shared_ptr<DataServiceProtocol> dataService, std::string adapterId,
                             std::string config, std::optional<AdapterRequestContext> requestContext)
    : service_(std::move(dataService)),
      adapterId_(std::move(adapterId)),
      config_(std::move(config)),
      requestContext_(std::move(requestContext)) {}

Publisher<JSON> WirePublisher::publisher() const {
    // Captures copies rather than this, so the publisher keeps the data service alive and still
    // works after the WirePublisher is gone.
    return Publisher<JSON>::create([service = service_, adapterId = adapterId_, config = config_,
                                    requestContext = requestContext_](Subscriber<JSON> subscriber) {
        auto unsub = service->subscribeToAdapter(adapterId, config, requestContext, [subscriber](AdapterResult result) {
            if (result.isSuccess()) {
                subscriber.receive(result.value());
            } else {
                subscriber.receive(Completion::failure(result.error()));
            }
        });
        // The service's unsubscribe closure becomes the action run on cancelling.
        return unsub;
    });
}

}  // namespace dastrel
