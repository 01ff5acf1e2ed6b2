/*
 * Looks up and stores transactions by id under one lock; a lookup returns a shared pointer, so the
 * transaction stays valid after the lock is released, even if add replaces its entry.
 */
#include "Tarvelle/Sources/TransactionMap.h"

namespace tarvelle {

std::shared_ptr<const TransactionMap::Transaction> TransactionMap::transaction(const std::string& key) const {
    std::lock_guard lock(lock_);
    const auto found = transactions_.find(key);
    return found == transactions_.end() ? nullptr : found->second;
}

void TransactionMap::add(std::shared_ptr<const Transaction> transaction, const std::string& key) {
    std::lock_guard lock(lock_);
    transactions_[key] = std::move(transaction);
}

}  // namespace tarvelle
