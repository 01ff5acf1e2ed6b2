// KeyStoring over the platform key store: every item is a generic password identified by its label.
//
// Thread safety: may be used from any thread (the key store serialises its calls).
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/SqliteStore/KeyStoring.h"

#include <memory>

namespace platform::security {
class KeyStore;
}

namespace dastrel {

class DASTREL_EXPORT KeychainStore final : public KeyStoring {
public:
    // Over the process-wide key store under the application-data root.
    KeychainStore();
    explicit KeychainStore(std::shared_ptr<platform::security::KeyStore> keyStore);

    std::optional<platform::foundation::Data> storedItem(const std::string& label) override;
    bool store(const platform::foundation::Data& item, const std::string& label) override;
    void removeItem(const std::string& label) override;

private:
    std::shared_ptr<platform::security::KeyStore> keyStore_;
};

}  // namespace dastrel
