/*
 * Keeps requests under fresh random tokens, with each access to the map run synchronously on one
 * serial queue. An entry leaves by removal on completion or by cancellation, whichever comes
 * first, and the later of the two finds nothing and does nothing.
 */
#include "Gallowin/Domain/Setup/NetworkAdapterRequestStorage.h"

#include "Platform/Foundation/UUID.h"

#include <optional>

namespace gallowin {

using outside::quorvanesdk::QVRestRequest;
using platform::dispatch::DispatchQueue;
using platform::dispatch::QualityOfService;

NetworkAdapterRequestStorage::NetworkAdapterRequestStorage()
    : queue_(DispatchQueue::makeSerial(queueLabel, QualityOfService::userInteractive)) {}

std::string NetworkAdapterRequestStorage::storeRequest(const QVRestRequest& request) {
    auto token = platform::foundation::UUID::random().uuidString();
    queue_->sync([&] { requests_.insert_or_assign(token, request); });
    return token;
}

void NetworkAdapterRequestStorage::cancelRequest(const std::string& token) {
    auto request = queue_->sync([&]() -> std::optional<QVRestRequest> {
        auto entry = requests_.find(token);
        if (entry == requests_.end()) return std::nullopt;
        auto taken = std::move(entry->second);
        requests_.erase(entry);
        return taken;
    });
    // Called outside the queue, because a completion run inside cancel() calls removeRequest,
    // whose sync on the same serial queue would deadlock.
    if (request) request->cancel();
}

void NetworkAdapterRequestStorage::removeRequest(const std::string& token) {
    queue_->sync([&] { requests_.erase(token); });
}

}  // namespace gallowin
