// The host's blob cache behind tessaline::Cache: one encrypted file per key in a folder of its own.
//
// A key never becomes a path: the file name is the SHA-256 of the key in lower-case hex, so any key text
// (with "/", "..", NUL bytes) stays inside the folder. Contents are sealed with AES-256-GCM, the file
// name bound as authenticated data (a file copied under another key's name does not open). The key is
// kept in the key store (KeyStore::standard(), service "com.quorvane.tessaline.filecache", account =
// the folder's absolute path) and made on the first save. Writes are atomic (temporary file, then
// rename) with mode 0600, not flushed to disk each (an entry a system crash loses loads as nothing); the
// folder is made with mode 0700.
//
// A file that does not open (altered, or the key is gone) loads as nothing.
//
// With a cryptor, entries are written through it instead: a marker, then the cryptor's output for the file
// name followed by the data (so the name stays bound to the contents). Files sealed by the cache's own key
// before a cryptor was given still open.
//
// Thread safety: all methods may be called from any thread at the same time.
#pragma once

#include "Outside/TessalineImplementation/Export.h"
#include "Tessaline/Cache.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace outside::tessalineimplementation {

class OUTSIDE_TESSALINE_IMPLEMENTATION_EXPORT FileCacheProvider : public tessaline::Cache {
public:
    // Encrypts and decrypts entry contents. `encrypt` encrypts its pieces as one text, the pieces joined
    // (an entry is not copied to put the file name before it), and may throw (no key); `decrypt` answers
    // nothing for bytes it did not make. Both may be called from any thread.
    struct Cryptor {
        std::function<platform::foundation::Data(std::span<const std::string_view>)> encrypt;
        std::function<std::optional<platform::foundation::Data>(std::string_view)> decrypt;
    };

    // A cache in `folder` (made when first written), sealing with its own key, or through `cryptor`.
    explicit FileCacheProvider(std::filesystem::path folder, std::optional<Cryptor> cryptor = std::nullopt);
    FileCacheProvider(const FileCacheProvider&) = delete;
    FileCacheProvider& operator=(const FileCacheProvider&) = delete;

    // "Caches/FileCacheProvider" under the application-data root.
    static std::filesystem::path defaultFolder();

    const std::filesystem::path& folder() const { return folder_; }
    // The file that holds `key` (whether or not it exists).
    std::filesystem::path fileFor(const std::string& key) const;

    // Returns false when the data cannot be sealed or written (the old entry, if any, stays).
    bool save(const platform::foundation::Data& data, const std::string& key) override;
    std::optional<platform::foundation::Data> load(const std::string& key) override;
    bool remove(const std::string& key) override;
    // Deletes every entry file of the folder; other files are left alone.
    void clear() override;

private:
    std::optional<std::string> sealingKey(bool create);
    std::optional<platform::foundation::Data> openWithCryptor(const std::string& sealed, const std::string& name) const;

    const std::filesystem::path folder_;
    const std::optional<Cryptor> cryptor_;
    std::mutex keyMutex_;  // guards making the sealing key
    std::optional<std::string> key_;
};

}  // namespace outside::tessalineimplementation
