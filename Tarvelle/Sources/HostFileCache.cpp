/*
 * Wires one encryption object into a new file cache as its sealing and opening functions.
 */
#include "Tarvelle/Sources/HostFileCache.h"

#include "Bastrove/Encryption/PlatformEncryption.h"

#include <string_view>
#include <utility>

namespace tarvelle {

std::shared_ptr<outside::tessalineimplementation::FileCacheProvider> makeHostFileCache(std::filesystem::path folder) {
    using outside::tessalineimplementation::FileCacheProvider;
    // Both closures share this object, so it lives as long as either closure does and both
    // directions use the same instance.
    const auto encryption = std::make_shared<bastrove::PlatformEncryption>();
    return std::make_shared<FileCacheProvider>(
        std::move(folder),
        FileCacheProvider::Cryptor{[encryption] { return encryption->sealer(); },
                                   [encryption](std::string_view bytes) { return encryption->decrypt(bytes); }});
}

}  // namespace tarvelle
