// The host's blob cache behind tessaline::Cache: one encrypted file per key in a folder of its own.
//
// A key never becomes a path: the file name is the SHA-256 of the key in lower-case hex, so any key text
// (with "/", "..", NUL bytes) stays inside the folder. Contents are sealed with AES-256-GCM, the file
// name bound as authenticated data (a file copied under another key's name does not open). The key is
// kept in the key store (KeyStore::standard(), service "com.quorvane.tessaline.filecache", account =
// the folder's absolute path) and made on the first save. Writes are atomic and durable (a 0600
// temporary file flushed to disk, renamed over the entry, then the folder flushed), so an entry the
// offline app needs at its next start survives a crash and a power loss; the folder is made with mode
// 0700. A remove or a clear flushes the folder once after its removals, so that a later start does not
// find them undone. Making a provider removes the temporary files that interrupted writes left in its
// folder.
//
// The writes run on the provider's own writer thread (platform::dispatch::WriterThread), in the order of
// the calls, and the caller says how long it waits (tessaline::Cache): `save` and `savePieces` return once
// the entry is on disk, and answer whether it is; `saveHandedOver` takes the caller's bytes and returns at
// once (the main thread never waits for the disk), `load` answers them until they are written (another
// provider over the folder sees them once written), and its completion says whether they were. `remove`
// and `clear` return once done, after the writes handed over before them; `flush` waits for those writes.
// Each save takes its key and its nonce, a one-shot AESGCMSealer, before it returns or hands over, so a key
// that cannot be had answers false at once; the writer seals the entry as it writes it, straight into its
// temporary file: no sealed copy is held, and `savePieces` joins nothing. What was handed over is written
// before the provider is destroyed and before the process exits, whichever thread ends it: each round of
// the process's drains waits for the writer, and once the exit has begun `saveHandedOver` returns only
// once its entry is written (Platform/Dispatch/ProcessExit.h); the host runs such a round, off the main
// thread, when the app goes to the background. A kill or a crash loses it (the old entry then stays
// whole).
//
// A write that fails (the disk, or the sealing on the way) is logged, with its reason, to the SDK logger
// "FileCacheProvider", answered false to the save it belongs to, and leaves the entry as it is on disk, for
// this provider's loads too.
//
// A file that does not open (altered, or the key is gone) loads as nothing.
//
// With a cryptor, entries are sealed by its sealers instead: a marker, then the cryptor's box of the file
// name followed by the data (so the name stays bound to the contents). Files sealed by the cache's own key
// before a cryptor was given still open.
//
// Thread safety: all methods may be called from any thread at the same time.
#pragma once

#include "Outside/TessalineImplementation/Export.h"
#include "Platform/Dispatch/WriterThread.h"
#include "Platform/Foundation/FileIdentity.h"
#include "Platform/Security/AESGCMSealer.h"
#include "Tessaline/Cache.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace outside::tessalineimplementation {

class OUTSIDE_TESSALINE_IMPLEMENTATION_EXPORT FileCacheProvider : public tessaline::Cache {
public:
    // Seals and opens entry contents. `sealer`, called as a save is asked for, answers a one-shot sealer
    // under the cryptor's key (the key and a fresh nonce taken then) or throws (no key); `decrypt` answers
    // the plaintext of a box such a sealer made with no authenticated data, or nothing for bytes it did
    // not make. Both may be called from any thread.
    struct Cryptor {
        std::function<platform::security::AESGCMSealer()> sealer;
        std::function<std::optional<platform::foundation::Data>(std::string_view)> decrypt;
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

    // Returns once the entry is on disk, after the writes handed over before it: true then. False when
    // the data cannot be sealed or written (logged; the old entry, if any, stays).
    bool save(const platform::foundation::Data& data, const std::string& key) override;
    // The same for the pieces joined, written as they are.
    bool savePieces(std::span<const std::string_view> pieces, const std::string& key) override;
    // Takes the sealer now and hands `data` to the writer: loads answer it until it is written. Returns at
    // once; once the process's exit has begun, after the write. `stored` is called once: with false before
    // this returns when no sealer can be had (logged; nothing handed over), else on the writer once the
    // entry is on disk (true) or its write failed (false, logged).
    // REQUIRES: `stored` neither waits for this cache (a written save, a remove, a clear, a flush) nor
    // hands it a save: it runs on the writer they would wait for.
    void saveHandedOver(platform::foundation::Data data, const std::string& key,
                        std::function<void(bool stored)> stored = {}) override;
    std::optional<platform::foundation::Data> load(const std::string& key) override;
    // The generation of the save or load through this provider whose bytes the entry holds, while its file
    // is the one that save wrote or that load read (another provider's write, or a clear, makes it
    // another); a save handed over and not yet written, its own. Nothing when this provider neither saved
    // nor read what the entry holds.
    std::optional<std::uint64_t> revision(const std::string& key) override;
    // Returns once the entry's file is removed, after the writes handed over before it: true when there
    // was one and its removal is on disk (the folder flushed; a failed flush is logged).
    bool remove(const std::string& key) override;
    // Deletes every entry file of the folder, after the writes handed over before it, and then flushes the
    // folder (a failed flush is logged); other files are left alone.
    void clear() override;

    // Returns once every save handed over before the call has been written or has failed (each answered
    // through its own completion).
    void flush();

private:
    // What a write puts in an entry's file, sealed by `sealer` as it is written: the plaintext with the
    // file name bound as authenticated data, or, through the cryptor, the marker and then the box of the
    // file name followed by the plaintext.
    struct Entry {
        platform::security::AESGCMSealer sealer;
        bool throughCryptor = false;
        // The caller's pieces while it waits for the write, or a view of `held`.
        std::vector<std::string_view> plaintext;
        // The bytes of a handed-over save, which loads answer until they are written.
        std::shared_ptr<const platform::foundation::Data> held;
    };
    // A save handed over and not yet written.
    struct Pending {
        std::uint64_t generation = 0;
        std::shared_ptr<const platform::foundation::Data> data;
    };
    // The file of a key as a save of this provider wrote it, or a load read it.
    struct Known {
        std::uint64_t generation = 0;
        platform::foundation::FileIdentity identity;
    };

    std::optional<platform::foundation::Data> open(const std::filesystem::path& file);
    // Notes that a load read the entry of `key` from the file `identity`, unless a save of it is pending.
    void noteRead(const std::string& key, const platform::foundation::FileIdentity& identity);
    std::optional<std::string> sealingKey(bool create);
    // The entry of `plaintext` with its sealer: the cryptor's, or one under the cache's own key. Throws when
    // none can be had (no key).
    Entry makeEntry(std::vector<std::string_view> plaintext, std::shared_ptr<const platform::foundation::Data> held);
    static void writeSealed(Entry& entry, const std::string& name, const std::function<void(std::string_view)>& write);
    std::optional<platform::foundation::Data> openWithCryptor(const std::string& sealed, const std::string& name) const;
    // Hands the write of `entry` to the writer under the next generation, a handed-over one (holding its
    // bytes) noted as pending; `done` gets, on the writer, whether it reached the disk. The ticket to wait
    // for; throws when the writer cannot run it.
    std::uint64_t postWrite(const std::string& key, std::shared_ptr<Entry> entry,
                            std::function<void(bool written)> done);
    // On the writer: writes the entry of save `generation`. A failure is logged.
    bool writeEntry(const std::string& key, const std::filesystem::path& file, Entry& entry, std::uint64_t generation);
    // Hands `change` to the writer, after every write handed over before it; the ticket to wait for, or
    // nothing when the writer cannot run it.
    std::optional<std::uint64_t> afterEarlierWrites(std::function<void()> change);
    // On the writer: flushes the folder after removals, so that they are durable; false (logged) when it
    // cannot.
    bool flushRemovals(const std::string& what) const;

    const std::filesystem::path folder_;
    const std::optional<Cryptor> cryptor_;
    std::mutex keyMutex_;  // guards making the sealing key
    std::optional<std::string> key_;
    std::mutex postMutex_;     // held while a write takes its generation and its place in the writer's queue
    std::mutex pendingMutex_;
    std::uint64_t generations_ = 0;             // guarded by pendingMutex_: the last generation given
    std::map<std::string, Pending> pending_;    // guarded by pendingMutex_
    std::map<std::string, Known> known_;        // guarded by pendingMutex_
    // Last, so that it is destroyed first: the writes left run while everything they use is there.
    platform::dispatch::WriterThread writer_;
};

}  // namespace outside::tessalineimplementation
