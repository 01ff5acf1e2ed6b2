/*
 * Stores each cache entry as a sealed file and keeps in memory what this provider knows about
 * those files. A save builds an Entry with its sealer on the caller's thread, postWrite numbers it
 * and queues it, and writeEntry seals it to disk on the writer. Loads look in pending_ first and
 * then at the file, while revision compares the file's identity with the one in known_. Both maps
 * share pendingMutex_ and one generation counter. Removals go through the same queue, so they take
 * their turn among the writes.
 */
#include "Outside/TessalineImplementation/FileCacheProvider.h"

#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Security/AESGCM.h"
#include "Platform/Security/KeyStore.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/Security/SHA256.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace outside::tessalineimplementation {

namespace {

using platform::foundation::identityOf;
using platform::security::AESGCM;
using platform::security::AESGCMSealer;
using platform::security::KeyStore;

// Together with the folder's path this names the key store item. Changing it would leave files
// already sealed without their key, and they would load as nothing.
constexpr const char* kKeyService = "com.quorvane.tessaline.filecache";
// Starts a file written through a cryptor.
constexpr std::string_view kCryptorMarker = "FCPC1:";

void logFailure(const std::filesystem::path& file, const std::string& what, const std::exception& reason) {
    outside::quorvanesdk::QVSDKLogger::shared("FileCacheProvider")
        ->error("The cache entry " + file.filename().string() + " " + what + ": " + reason.what());
}

// What a cryptor seals: the file name, then the data, so the name stays bound to the contents. The name is
// put before the data's pieces, not joined to them: that would hold another copy of a large entry.
std::vector<std::string_view> namedPlaintext(std::string_view name, std::span<const std::string_view> data) {
    std::vector<std::string_view> plaintext{name};
    plaintext.insert(plaintext.end(), data.begin(), data.end());
    return plaintext;
}

// Accepts exactly the form fileFor produces, 64 lower-case hex digits, so clear passes over
// everything else: "userstore.json", with 14 characters, fails at the length test.
bool isEntryFileName(const std::string& name) {
    if (name.size() != 64) return false;
    for (char c : name) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

// The path is made absolute once because its text is also the key's account in the key store. A
// relative path would name the same account from any working directory, though the folders differ.
FileCacheProvider::FileCacheProvider(std::filesystem::path folder, std::optional<Cryptor> cryptor)
    : folder_(std::filesystem::absolute(folder)), cryptor_(std::move(cryptor)) {
    platform::foundation::removeLeftoverTemporaries(folder_);
}

FileCacheProvider::~FileCacheProvider() = default;

std::filesystem::path FileCacheProvider::defaultFolder() {
    return platform::foundation::ApplicationData::root() / "Caches" / "FileCacheProvider";
}

// The name serves twice, as the place of the entry and as the text its seal is bound to, so a
// changed hash would make existing entries unreachable.
std::filesystem::path FileCacheProvider::fileFor(const std::string& key) const {
    return folder_ / platform::security::SHA256::hexHash(key);
}

// Answers the key in memory, then the one in the key store, and makes one only when `create` is
// set. The lock covers all three steps: two first saves at once could otherwise each make a key,
// and files sealed with the overwritten one would no longer open.
std::optional<std::string> FileCacheProvider::sealingKey(bool create) {
    std::lock_guard lock(keyMutex_);
    if (key_) return key_;
    auto& keyStore = KeyStore::standard();
    key_ = keyStore.item(kKeyService, folder_.string());
    if (!key_ && create) {
        auto key = AESGCM::makeKey();
        // Stored before key_ is set. If storing throws, key_ stays empty and the save fails,
        // instead of sealing entries with a key that would vanish with the process.
        keyStore.setItem(key, kKeyService, folder_.string());
        key_ = std::move(key);
    }
    return key_;
}

FileCacheProvider::Entry FileCacheProvider::makeEntry(std::vector<std::string_view> plaintext,
                                                      std::shared_ptr<const platform::foundation::Data> held) {
    if (cryptor_) return Entry{cryptor_->sealer(), true, std::move(plaintext), std::move(held)};
    // The sealer takes the key's copy that sealingKey answers, and cleanses it once it has sealed.
    return Entry{AESGCMSealer(*sealingKey(true)), false, std::move(plaintext), std::move(held)};
}

void FileCacheProvider::writeSealed(Entry& entry, const std::string& name,
                                    const std::function<void(std::string_view)>& write) {
    if (entry.throughCryptor) {
        // The marker goes out unsealed ahead of the box, so a reader can recognise the format
        // before decrypting; openWithCryptor skips these 6 characters.
        write(kCryptorMarker);
        entry.sealer.seal(namedPlaintext(name, entry.plaintext), {}, write);
        return;
    }
    // The file name is bound as authenticated data, as a whole seal of the entry binds it.
    entry.sealer.seal(entry.plaintext, name, write);
}

bool FileCacheProvider::save(const platform::foundation::Data& data, const std::string& key) {
    const std::string_view pieces[] = {data};
    return savePieces(pieces, key);
}

// The entry holds views of the caller's memory, valid only because this call does not return
// before the job has run. With no `held` bytes the save is never pending, so loads meanwhile still
// answer what was there before.
bool FileCacheProvider::savePieces(std::span<const std::string_view> pieces, const std::string& key) {
    const auto file = fileFor(key);
    auto written = std::make_shared<bool>(false);
    std::uint64_t ticket = 0;
    try {
        // Written from the caller's pieces while it waits.
        auto entry = std::make_shared<Entry>(makeEntry({pieces.begin(), pieces.end()}, nullptr));
        ticket = postWrite(key, std::move(entry), [written](bool done) { *written = done; });
    } catch (const std::exception& error) {
        logFailure(file, "was not saved", error);
        return false;
    }
    writer_.waitFor(ticket);
    return *written;
}

// The entry's view points into the shared `held` object, whose address stays the same while the
// entry itself is moved to the writer. If anything throws before the job is queued, the job never
// runs, so `stored` is still answered just once.
void FileCacheProvider::saveHandedOver(platform::foundation::Data data, const std::string& key,
                                       std::function<void(bool stored)> stored) {
    const auto file = fileFor(key);
    // Shared with the writer's job, so that a hand-over that fails before the job exists is answered here.
    const auto answer = std::make_shared<std::function<void(bool)>>(std::move(stored));
    try {
        auto held = std::make_shared<const platform::foundation::Data>(std::move(data));
        auto entry = std::make_shared<Entry>(makeEntry({std::string_view(*held)}, held));
        postWrite(key, std::move(entry), [answer](bool written) {
            if (*answer) (*answer)(written);
        });
    } catch (const std::exception& error) {
        logFailure(file, "was not saved", error);
        if (*answer) (*answer)(false);
    }
}

std::uint64_t FileCacheProvider::postWrite(const std::string& key, std::shared_ptr<Entry> entry,
                                           std::function<void(bool written)> done) {
    auto file = fileFor(key);
    // The generation and the job's place in the writer's queue are taken together, so that later
    // generations are written later. The job takes pendingMutex_, which is not held while it is handed
    // over: once the process's exit has begun, post waits for the job.
    std::lock_guard order(postMutex_);
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(pendingMutex_);
        generation = ++generations_;
        // Replaces an earlier pending save of the key. That save's job still runs, but loads
        // answer the newer bytes from here on.
        if (entry->held) pending_[key] = Pending{generation, entry->held};
    }
    try {
        return writer_.post([this, key, file = std::move(file), entry = std::move(entry), generation,
                             done = std::move(done)] { done(writeEntry(key, file, *entry, generation)); });
    } catch (...) {
        std::lock_guard lock(pendingMutex_);
        const auto found = pending_.find(key);
        // The generation must match because a waiting save is not in pending_ itself: if save 5
        // cannot be queued while handed-over save 4 is pending, save 4 has to stay.
        if (found != pending_.end() && found->second.generation == generation) pending_.erase(found);
        throw;
    }
}

bool FileCacheProvider::writeEntry(const std::string& key, const std::filesystem::path& file, Entry& entry,
                                   std::uint64_t generation) {
    std::optional<platform::foundation::FileIdentity> written;
    try {
        const auto name = file.filename().string();
        written = platform::security::writePrivateFileAtomically(
            file, [&](const std::function<void(std::string_view)>& write) { writeSealed(entry, name, write); });
    } catch (const std::exception& error) {
        logFailure(file, "could not be written", error);
    }
    std::lock_guard lock(pendingMutex_);
    // Written or not, the entry is now what the disk holds, unless a later save of it is pending.
    const auto found = pending_.find(key);
    // With saves 4 and 5 of one key handed over, the end of write 4 finds generation 5 here and
    // leaves it, so loads keep answering the newer bytes; the end of write 5 erases it.
    if (found != pending_.end() && found->second.generation <= generation) pending_.erase(found);
    if (written) {
        known_[key] = Known{generation, *written};
    } else {
        // The file may still hold an older entry, but its generation is no longer vouched for;
        // revision answers nothing until a load notes the file again.
        known_.erase(key);
    }
    return written.has_value();
}

// A pending save is dropped only after its write has ended, so a load that finds nothing pending
// can rely on the file. The file is read without pendingMutex_, so a slow disk does not hold up
// other callers.
std::optional<platform::foundation::Data> FileCacheProvider::load(const std::string& key) {
    {
        std::lock_guard lock(pendingMutex_);
        const auto found = pending_.find(key);
        if (found != pending_.end()) return *found->second.data;
    }
    const auto file = fileFor(key);
    // Taken before the read and compared after it. If a writer replaces the file in between, the
    // bytes are still returned, but no revision is recorded for them.
    const auto before = identityOf(file);
    auto opened = open(file);
    // What was read is the file `before` only when the name still holds that file.
    if (opened && before && identityOf(file) == before) noteRead(key, *before);
    return opened;
}

std::optional<platform::foundation::Data> FileCacheProvider::open(const std::filesystem::path& file) {
    try {
        const auto sealed = platform::security::readPrivateFile(file);
        if (!sealed) return std::nullopt;
        const auto name = file.filename().string();
        if (cryptor_) {
            if (auto opened = openWithCryptor(*sealed, name)) return opened;
        }
        // A load never makes a key: a new one could not open a file that was sealed before it
        // existed.
        const auto sealing = sealingKey(false);
        if (!sealing) return std::nullopt;
        return AESGCM::open(*sealed, *sealing, name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void FileCacheProvider::noteRead(const std::string& key, const platform::foundation::FileIdentity& identity) {
    std::lock_guard lock(pendingMutex_);
    if (pending_.contains(key)) return;
    auto& known = known_[key];
    // The same file keeps its generation; another one gets a new one.
    if (known.generation == 0 || known.identity != identity) known = Known{++generations_, identity};
}

std::optional<std::uint64_t> FileCacheProvider::revision(const std::string& key) {
    Known known;
    {
        std::lock_guard lock(pendingMutex_);
        if (const auto found = pending_.find(key); found != pending_.end()) return found->second.generation;
        const auto found = known_.find(key);
        if (found == known_.end()) return std::nullopt;
        known = found->second;
    }
    // Checked outside the lock, on a copy of the record. A file that is gone has no identity,
    // which never equals the recorded one, so the answer is nothing.
    if (identityOf(fileFor(key)) != known.identity) return std::nullopt;
    return known.generation;
}

std::optional<platform::foundation::Data> FileCacheProvider::openWithCryptor(const std::string& sealed,
                                                                          const std::string& name) const {
    if (!sealed.starts_with(kCryptorMarker)) return std::nullopt;
    auto opened = cryptor_->decrypt(std::string_view(sealed).substr(kCryptorMarker.size()));
    // The sealed text must begin with this file's own name. A file copied from another key
    // decrypts but carries the other name, and is refused; otherwise the 64 name characters are
    // cut off.
    if (!opened || !opened->starts_with(name)) return std::nullopt;
    return opened->substr(name.size());
}

bool FileCacheProvider::remove(const std::string& key) {
    auto removed = std::make_shared<bool>(false);
    const auto ticket = afterEarlierWrites([this, key, removed] {
        {
            std::lock_guard lock(pendingMutex_);
            // Only known_ is cleared. A save still pending at this point was handed over later,
            // and its write follows this removal, so loads must go on answering it.
            known_.erase(key);
        }
        const auto file = fileFor(key);
        std::error_code error;
        *removed = std::filesystem::remove(file, error) &&
                   flushRemovals("The cache entry " + file.filename().string() + " was removed");
    });
    if (!ticket) return false;
    writer_.waitFor(*ticket);
    return *removed;
}

void FileCacheProvider::clear() {
    const auto ticket = afterEarlierWrites([this] {
        {
            std::lock_guard lock(pendingMutex_);
            known_.clear();
        }
        bool removedAny = false;
        std::error_code error;
        // A folder that cannot be listed, for instance one not made yet, ends the loop through
        // `error`. A file that cannot be deleted only sets `ignored`, and the loop goes on to the
        // next.
        for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
            std::error_code ignored;
            if (isEntryFileName(it->path().filename().string()) && std::filesystem::remove(it->path(), ignored)) {
                removedAny = true;
            }
        }
        if (removedAny) flushRemovals("The cache was cleared");
    });
    if (ticket) writer_.waitFor(*ticket);
}

// Takes no generation and no postMutex_, since a removal needs only its place in the queue.
std::optional<std::uint64_t> FileCacheProvider::afterEarlierWrites(std::function<void()> change) {
    try {
        return writer_.post(std::move(change));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool FileCacheProvider::flushRemovals(const std::string& what) const {
    if (platform::foundation::FileCalls::current().flushFolder(folder_) == 0) return true;
    // errno is read at once, before building the message or logging can overwrite it.
    const std::error_code reason(errno, std::generic_category());
    outside::quorvanesdk::QVSDKLogger::shared("FileCacheProvider")
        ->error(what + ", but its folder could not be flushed: " + reason.message());
    return false;
}

void FileCacheProvider::flush() { writer_.waitUntilIdle(); }

}  // namespace outside::tessalineimplementation
