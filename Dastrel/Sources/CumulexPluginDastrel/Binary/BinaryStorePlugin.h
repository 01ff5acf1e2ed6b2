// The bridge plugin that exposes a BinaryStore to script under the namespace
// "DastrelBinaryStorePlugin": "storeBinary", "cacheBinary", "removeBinary" and "setCanonicalUrl", each
// answering through an onSuccess and an onError callback (onError always takes a text).
//
// "cacheBinary" accepts only absolute http and https URLs; anything else answers "Invalid URL" and the
// store is not called. "storeBinary" records the byte count of what it stores, whatever size script
// claims.
//
// Thread safety: no state of its own beyond its store; methods run where the bridge delivers them, and
// cacheBinary answers on the thread the store completes on.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStore.h"
#include "Outside/Cumulex/Plugin.h"

#include <memory>
#include <string>

namespace dastrel {

class DASTREL_EXPORT BinaryStorePlugin final : public outside::cumulex::Plugin {
public:
    static constexpr const char* kNamespace = "DastrelBinaryStorePlugin";

    explicit BinaryStorePlugin(std::shared_ptr<BinaryStore> binaryStore);
    BinaryStorePlugin(const BinaryStorePlugin&) = delete;
    BinaryStorePlugin& operator=(const BinaryStorePlugin&) = delete;

    std::string pluginNamespace() const override { return kNamespace; }
    void bind(outside::cumulex::Binder& binder) override;

private:
    std::shared_ptr<BinaryStore> binaryStore_;
};

}  // namespace dastrel
