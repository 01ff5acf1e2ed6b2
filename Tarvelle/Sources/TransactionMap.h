// The open and stopped transactions of one start-up, by transaction id, shared by every plugin
// instrumentation of that start-up and by the child-context provider. Entries are never removed: a
// stopped transaction keeps answering its context until the next start-up makes a new map.
//
// Thread safety: any thread; a recursive lock guards every access, so nested accesses on one thread do
// not deadlock.
#pragma once

#include "Outside/Observability/Activity.h"
#include "Tarvelle/Export.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tarvelle {

class TARVELLE_EXPORT TransactionMap {
public:
    // One transaction: the event name it was started with and its root activity.
    struct Transaction {
        std::string name;
        std::shared_ptr<outside::observability::Activity> rootActivity;
    };

    TransactionMap() = default;
    TransactionMap(const TransactionMap&) = delete;
    TransactionMap& operator=(const TransactionMap&) = delete;

    // The transaction under `key`, or null.
    std::shared_ptr<const Transaction> transaction(const std::string& key) const;
    // Stores `transaction` under `key`, replacing any there.
    void add(std::shared_ptr<const Transaction> transaction, const std::string& key);

private:
    mutable std::recursive_mutex lock_;
    std::map<std::string, std::shared_ptr<const Transaction>> transactions_;
};

}  // namespace tarvelle
