// Matches ids against a list the way a linear search that removes each match would: each id takes the
// first entry of that id not taken yet. Costs time linear in the list and the ids, where the search
// would cost their product.
//
// The ids are viewed, not copied: the list must outlive the matcher and keep its entries' ids.
//
// Thread safety: none; a value for one caller.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quintarel {

class UnmatchedById {
public:
    // `idOf(entry)` gives an entry's id as something a std::string_view can view.
    template <class List, class IdOf>
    UnmatchedById(const List& list, IdOf idOf) : next_(list.size(), kNone) {
        for (std::size_t index = list.size(); index-- > 0;) {
            const auto [first, added] = first_.try_emplace(std::string_view(idOf(list[index])), index);
            if (!added) {
                next_[index] = first->second;
                first->second = index;
            }
        }
    }

    // The place in the list of the first entry of `id` not taken yet, now taken; nothing when none is
    // left.
    std::optional<std::size_t> take(std::string_view id) {
        const auto found = first_.find(id);
        if (found == first_.end() || found->second == kNone) return std::nullopt;
        const auto place = found->second;
        found->second = next_[place];
        return place;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::unordered_map<std::string_view, std::size_t> first_;
    std::vector<std::size_t> next_;
};

}  // namespace quintarel
