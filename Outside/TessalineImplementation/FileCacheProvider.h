// The host's blob cache behind tessaline::Cache: one encrypted file per key in a folder of its own.
//
// A key never becomes a path: the file name is the SHA-256 of the key in lower-case hex, so any key text
// (with "/", "..", NUL bytes) stays inside the folder. Contents are sealed with AES-256-GCM, the file
// name bound as authenticated data (a file copied under another key's name does not open). The key is
// kept in the key store (KeyStore::standard(), service "com.quorvane.tessaline.filecache", account =
// the folder's absolute path) and made on the first save. Writes are atomic and durable (a 0600
// temporary file flushed to disk, renamed over the entry, then the folder flushed), so an entry the
// offline app needs at its next start survives a crash and a power loss; the folder is made with mode
// 0700. Making a provider removes the temporary files that interrupted writes left in its folder.
//
// The writes run on the provider's own writer thread (platform::dispatch::WriterThread), in the order of
// the calls: a save from the main thread is copied and handed over, so the main thread never waits for the
// disk, and `load` answers it from that copy until it is written (another provider over the folder sees it
// once written). A save from any other thread, and every `remove` and `clear`, returns once it is done.
// With the cache's own key, and with a cryptor that can seal piece by piece, an entry is sealed on the writer
// as it is written, straight into its temporary file: no sealed copy of it is held (a save from another
// thread holds no copy at all, and `savePieces` joins nothing). The key and the nonce are taken before the
// save returns, so a key that cannot be had answers false at once. What was handed over is written before
// the provider is destroyed and before the process exits, whichever thread ends it; the host waits for it,
// off the main thread, when the app goes to the background. A kill or a crash loses it (the old entry then
// stays whole).
//
// A write that fails (the disk, or the sealing on the way) is logged, with its reason, to the SDK logger
// "FileCacheProvider", and leaves the entry as it is on disk, for this provider's loads too. A handed-over
// one is then reported by the next answer on its road: the next save of the key answers false, and so
// does waitUntilWritten.
//
// A file that does not open (altered, or the key is gone) loads as nothing.
//
// With a cryptor, entries are written through it instead: a marker, then the cryptor's output for the file
// name followed by the data (so the name stays bound to the contents). A cryptor that cannot seal piece by
// piece encrypts the entry whole on the calling thread. Files sealed by the cache's own key before a cryptor
// was given still open.
//
// Thread safety: all methods may be called from any thread at the same time.
#pragma once

#include "Outside/TessalineImplementation/Export.h"
#include "Platform/Dispatch/WriterThread.h"
#include "Tessaline/Cache.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace outside::tessalineimplementation {

class OUTSIDE_TESSALINE_IMPLEMENTATION_EXPORT FileCacheProvider : public tessaline::Cache {
public:
    // Encrypts and decrypts entry contents. `encrypt` encrypts its pieces as one text, the pieces joined
    // (an entry is not copied to put the file name before it), and may throw (no key); `decrypt` answers
    // nothing for bytes it did not make. `beginSealing`, when given, is used in place of `encrypt`: called
    // as a save is asked for, it takes what the sealing needs (the key, a fresh nonce) or throws as
    // `encrypt` does; the sealing it answers runs at most once, later, on the writer, and hands its output,
    // in order as it makes them, the bytes `encrypt` makes of the same pieces. All may be called from any
    // thread.
    struct Cryptor {
        using Output = std::function<void(std::string_view)>;
        using Sealing = std::function<void(std::span<const std::string_view>, const Output&)>;
        std::function<platform::foundation::Data(std::span<const std::string_view>)> encrypt;
        std::function<std::optional<platform::foundation::Data>(std::string_view)> decrypt;
        std::function<Sealing()> beginSealing = nullptr;
    };

    // A cache in `folder` (made when first written), sealing with its own key, or through `cryptor`.
    // Removes the folder's leftover temporary files.
    explicit FileCacheProvider(std::filesystem::path folder, std::optional<Cryptor> cryptor = std::nullopt);
    // Writes what was handed over first.
    ~FileCacheProvider() override;
    FileCacheProvider(const FileCacheProvider&) = delete;
    FileCacheProvider& operator=(const FileCacheProvider&) = delete;

    // "Caches/FileCacheProvider" under the application-data root.
    static std::filesystem::path defaultFolder();

    const std::filesystem::path& folder() const { return folder_; }
    // The file that holds `key` (whether or not it exists).
    std::filesystem::path fileFor(const std::string& key) const;

    // Returns false when the data cannot be sealed or written (the old entry, if any, stays), and when a
    // save of the key handed over earlier failed to be written and nothing answered it yet (this save is
    // made all the same). From the main thread it returns true once the entry is handed to the writer (a
    // failure of its sealing or writing is then answered later, as the header says); from any other
    // thread, once the entry is on disk.
    bool save(const platform::foundation::Data& data, const std::string& key) override;
    // The same for the pieces joined; from another thread the pieces are written as they are.
    bool savePieces(std::span<const std::string_view> pieces, const std::string& key) override;
    std::optional<platform::foundation::Data> load(const std::string& key) override;
    // The generation of the save or load through this provider whose bytes the entry holds, while its file
    // is the one that save wrote or that load read (another provider's write, or a clear, makes it
    // another); a pending save's own. Nothing when this provider neither saved nor read what the entry
    // holds.
    std::optional<std::uint64_t> revision(const std::string& key) override;
    // Returns once the entry's file is removed, after the writes handed over before it.
    bool remove(const std::string& key) override;
    // Deletes every entry file of the folder, after the writes handed over before it; other files are left
    // alone.
    void clear() override;

    // Returns once every write handed over before the call is done: true when they, and every write
    // handed over since the last answer of either kind, reached the disk.
    bool waitUntilWritten();

private:
    // What a write puts in an entry's file: the cryptor's marker and then its sealed text, or what its
    // sealing makes of the file name and the plaintext as it is written; or else the plaintext, sealed
    // with `key` and `nonce` as it is written.
    struct Contents {
        std::optional<platform::foundation::Data> cryptorSealed;
        Cryptor::Sealing cryptorSealing;
        std::string key;
        platform::foundation::Data nonce;
        // The caller's pieces while it waits for the write, or `held`.
        std::vector<std::string_view> plaintext;
        // The copy of a handed-over save, which loads answer until it is written.
        std::shared_ptr<const platform::foundation::Data> held;
    };
    // A save handed over by the main thread and not yet written.
    struct Pending {
        std::uint64_t generation = 0;
        std::shared_ptr<const platform::foundation::Data> data;
    };
    // What tells one entry file from another that took its name (a new file is renamed over it).
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modified = 0;  // ns
        std::int64_t changed = 0;   // ns
        bool operator==(const FileStamp&) const = default;
    };
    // The file of a key as a save of this provider wrote it, or a load read it.
    struct Known {
        std::uint64_t generation = 0;
        FileStamp stamp;
    };

    static std::optional<FileStamp> stampOf(const std::filesystem::path& file);
    std::optional<platform::foundation::Data> open(const std::filesystem::path& file);
    // Notes that a load read the entry of `key` from the file `stamp`, unless a save of it is pending.
    void noteRead(const std::string& key, const FileStamp& stamp);
    std::optional<std::string> sealingKey(bool create);
    // Makes `contents` ready to be written under the file `name`: given the cryptor's sealing, or encrypted
    // through the cryptor now, or given the sealing key and a fresh nonce. Throws when it cannot (no key,
    // no cryptor output).
    void prepareSealing(Contents& contents, const std::string& name);
    static void writeSealed(const Contents& contents, const std::string& name,
                            const std::function<void(std::string_view)>& write);
    std::optional<platform::foundation::Data> openWithCryptor(const std::string& sealed, const std::string& name) const;
    // On the writer: writes the entry of save `generation`, unless a later save of the key is pending. A
    // failure is logged, and kept for the next answer when the save was `handedOver`.
    bool writeEntry(const std::string& key, const std::filesystem::path& file, const Contents& contents,
                    std::uint64_t generation, bool handedOver);
    // Hands `change` to the writer with the next generation (pending saves of lower ones came before it);
    // the ticket to wait for, or nothing when the writer cannot run it.
    std::optional<std::uint64_t> afterEarlierWrites(std::function<void(std::uint64_t)> change);

    const std::filesystem::path folder_;
    const std::optional<Cryptor> cryptor_;
    std::mutex keyMutex_;  // guards making the sealing key
    std::optional<std::string> key_;
    std::mutex pendingMutex_;
    std::uint64_t generations_ = 0;             // guarded by pendingMutex_: the last generation given
    std::map<std::string, Pending> pending_;    // guarded by pendingMutex_
    std::map<std::string, Known> known_;        // guarded by pendingMutex_
    // Handed-over saves that failed to be written, by key, not yet answered; guarded by pendingMutex_.
    std::set<std::string> failed_;
    // Last, so that it is destroyed first: the writes left run while everything they use is there.
    platform::dispatch::WriterThread writer_;
};

}  // namespace outside::tessalineimplementation
