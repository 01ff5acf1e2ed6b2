// The host's file cache, as the composition root makes it once: a FileCacheProvider over `folder` with the
// SDK's encryptor (bastrove::PlatformEncryption, under the key generator's default key) as its cryptor,
// which seals each entry into its file as it is written. The test stacks and benchmarks that stand for the
// host make their cache here too, so that they run the program's road.
//
// Thread safety: may be called from any thread; the cache takes calls from any thread.
#pragma once

#include "Outside/TessalineImplementation/FileCacheProvider.h"

#include <filesystem>
#include <memory>

namespace tarvelle {

std::shared_ptr<outside::tessalineimplementation::FileCacheProvider> makeHostFileCache(std::filesystem::path folder);

}  // namespace tarvelle
