// Edits one persisted set of root-module specifiers (the specifiers asked for at the top of a load) of one
// store for one optional locale. Every change is saved at once.
//
// Thread safety: a value used by one thread at a time; copies are independent.
#pragma once

#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Export.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT RootModuleCache {
public:
    RootModuleCache(std::shared_ptr<KeyValueStore> store, std::optional<Locale> locale);

    const std::set<std::string>& modules() const { return modules_; }

    // Returns false and writes nothing when `specifiers` is empty or all of it is already held;
    // otherwise adds them, saves the whole set and returns true.
    bool addModules(const std::set<std::string>& specifiers);
    // Removes the listed specifiers; saves once when anything was removed (removing the last one removes
    // the stored entry).
    void removeModules(const std::vector<std::string>& specifiers);

private:
    std::shared_ptr<KeyValueStore> store_;
    std::optional<Locale> locale_;
    std::set<std::string> modules_;
};

}  // namespace corvessa
