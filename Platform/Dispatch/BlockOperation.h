// An operation whose work is one function.
//
// Thread safety: as Operation.
#pragma once

#include "Platform/Dispatch/Export.h"
#include "Platform/Dispatch/Operation.h"

#include <functional>
#include <memory>

namespace platform::dispatch {

class PLATFORM_DISPATCH_EXPORT BlockOperation : public Operation {
public:
    explicit BlockOperation(std::function<void()> block);

    static std::shared_ptr<BlockOperation> make(std::function<void()> block, int priority = QueuePriority::normal);

    void main() override;

private:
    std::function<void()> block_;
};

}  // namespace platform::dispatch
