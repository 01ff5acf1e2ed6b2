/*
 * Passes a cancellation on by task identifier to the loop, held weakly so that a kept handle does
 * not keep it alive.
 */
#include "Platform/Net/DataTask.h"

#include "Platform/Net/TransferLoop.h"

namespace platform::net {

DataTask::DataTask(std::uint64_t identifier, foundation::URLRequest request, std::weak_ptr<TransferLoop> loop)
    : identifier_(identifier), request_(std::move(request)), loop_(std::move(loop)) {}

void DataTask::cancel() {
    if (auto loop = loop_.lock()) loop->cancel(identifier_);
}

}  // namespace platform::net
