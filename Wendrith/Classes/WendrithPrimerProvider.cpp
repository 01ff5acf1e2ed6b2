#include "Wendrith/Classes/WendrithPrimerProvider.h"

#include <algorithm>
#include <utility>

namespace wendrith {

std::vector<std::shared_ptr<ivrendale::Primeable>> WendrithPrimerProvider::primers() const {
    std::lock_guard lock(mutex_);
    return primers_;
}

void WendrithPrimerProvider::setPrimers(std::vector<std::shared_ptr<ivrendale::Primeable>> primers) {
    std::vector<std::shared_ptr<ivrendale::Primeable>> released;
    std::lock_guard lock(mutex_);
    released.swap(primers_);
    primers_ = std::move(primers);
}

void WendrithPrimerProvider::registerPrimer(std::shared_ptr<ivrendale::Primeable> primer) {
    std::lock_guard lock(mutex_);
    primers_.push_back(std::move(primer));
}

void WendrithPrimerProvider::unregisterPrimer(const std::shared_ptr<ivrendale::Primeable>& primer) {
    std::vector<std::shared_ptr<ivrendale::Primeable>> removed;
    std::lock_guard lock(mutex_);
    const auto kept = std::stable_partition(primers_.begin(), primers_.end(),
                                            [&](const auto& listed) { return listed != primer; });
    removed.assign(std::make_move_iterator(kept), std::make_move_iterator(primers_.end()));
    primers_.erase(kept, primers_.end());
}

std::vector<std::shared_ptr<ivrendale::Primeable>> WendrithPrimerProvider::getPrimers() { return primers(); }

}  // namespace wendrith
