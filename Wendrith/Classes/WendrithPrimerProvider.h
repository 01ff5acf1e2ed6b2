// The one list of primers that every platform API of the shell shares: it is their priming service
// (where primers register) and their primer provider (where the list is read), in registration order.
//
// Thread safety: any thread; the list is guarded by a mutex.
#pragma once

#include "Ivrendale/Primeable.h"
#include "Ivrendale/PrimerProvider.h"
#include "Ivrendale/PrimingService.h"
#include "Wendrith/Export.h"

#include <memory>
#include <mutex>
#include <vector>

namespace wendrith {

class WENDRITH_EXPORT WendrithPrimerProvider : public ivrendale::PrimingService, public ivrendale::PrimerProvider {
public:
    WendrithPrimerProvider() = default;
    WendrithPrimerProvider(const WendrithPrimerProvider&) = delete;
    WendrithPrimerProvider& operator=(const WendrithPrimerProvider&) = delete;

    std::vector<std::shared_ptr<ivrendale::Primeable>> primers() const;
    void setPrimers(std::vector<std::shared_ptr<ivrendale::Primeable>> primers);

    // Appends the primer; a primer registered twice is listed twice.
    void registerPrimer(std::shared_ptr<ivrendale::Primeable> primer) override;
    // Removes every entry that is this very object, keeping the others in order.
    void unregisterPrimer(const std::shared_ptr<ivrendale::Primeable>& primer) override;
    // A copy of the list as it is now.
    std::vector<std::shared_ptr<ivrendale::Primeable>> getPrimers() override;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<ivrendale::Primeable>> primers_;
};

}  // namespace wendrith
