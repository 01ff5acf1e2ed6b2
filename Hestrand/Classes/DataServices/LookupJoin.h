// Joins the answers of a known number of lookups that run at the same time and reports once: the
// answers in index order when all succeeded, or the first failure (later answers are then dropped).
// With a count of 0 it reports an empty list at once.
//
// Thread safety: the returned answer callback may be called from any thread, once per index; the
// report runs on the thread of the last answer (or of the first failure).
#pragma once

#include "Platform/Dispatch/BarrierCallback.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/Result.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace hestrand {

template <class Item>
using LookupAnswer = std::function<void(std::size_t, platform::foundation::Result<Item>)>;

template <class Item>
LookupAnswer<Item> joinLookups(std::size_t count,
                               std::function<void(platform::foundation::Result<std::vector<Item>>)> report) {
    using Items = platform::foundation::Result<std::vector<Item>>;
    // Several lookups may fail: the first failure answers, the others are expected and ignored.
    auto answer =
        platform::dispatch::OnceCallback<void(Items)>(std::move(report), platform::dispatch::RepeatPolicy::tolerate)
            .share();
    platform::dispatch::BarrierCallback<Item> all(
        count, [answer](std::vector<Item> items) { answer(Items::success(std::move(items))); });
    return [answer, all](std::size_t index, platform::foundation::Result<Item> item) {
        if (item.isFailure()) return answer(Items::failure(item.error()));
        all(index, std::move(item).value());
    };
}

}  // namespace hestrand
