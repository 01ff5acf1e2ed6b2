// Gathers the answers of a known number of lookups that run at the same time and reports once: the
// answers in the order they arrived when all succeeded, or the first failure (later answers are then
// dropped). With a count of 0 it reports an empty list at creation.
//
// Thread safety: `deliver` may be called from any thread; the report runs on the thread of the last
// answer (or of the first failure).
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/Result.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace hestrand {

template <class Item>
class HESTRAND_EXPORT LookupCollector {
public:
    using Report = std::function<void(platform::foundation::Result<std::vector<Item>>)>;

    static std::shared_ptr<LookupCollector> create(std::size_t count, Report report) {
        auto collector = std::shared_ptr<LookupCollector>(new LookupCollector(count, std::move(report)));
        if (count == 0) collector->finish(platform::foundation::Result<std::vector<Item>>::success({}));
        return collector;
    }

    LookupCollector(const LookupCollector&) = delete;
    LookupCollector& operator=(const LookupCollector&) = delete;

    void deliver(platform::foundation::Result<Item> answer) {
        std::optional<platform::foundation::Result<std::vector<Item>>> outcome;
        {
            std::lock_guard lock(mutex_);
            if (done_) return;
            if (answer.isFailure()) {
                outcome = platform::foundation::Result<std::vector<Item>>::failure(answer.error());
            } else {
                items_.push_back(std::move(answer).value());
                if (items_.size() == count_) outcome = platform::foundation::Result<std::vector<Item>>::success(std::move(items_));
            }
            if (outcome) done_ = true;
        }
        if (outcome) finish(std::move(*outcome));
    }

private:
    LookupCollector(std::size_t count, Report report) : count_(count), report_(std::move(report)) {
        done_ = count == 0;
    }

    void finish(platform::foundation::Result<std::vector<Item>> outcome) {
        auto report = std::move(report_);
        report_ = nullptr;
        if (report) report(std::move(outcome));
    }

    std::mutex mutex_;
    const std::size_t count_;
    Report report_;
    std::vector<Item> items_;
    bool done_ = false;
};

}  // namespace hestrand
