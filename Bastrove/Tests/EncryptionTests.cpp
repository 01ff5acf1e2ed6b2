#include "Bastrove/Encryption/PlatformEncryption.h"
#include "Bastrove/Encryption/Z1CryptoUtils.h"
#include "Outside/QuorvaneSDK/KeyGenerator.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Security/KeyStore.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/Security/SecurityError.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bastrove {
namespace {

using outside::quorvanesdk::KeyGenerator;
using platform::security::KeyCreation;
using platform::security::KeyStore;

void breakKeyStore() {
    const auto path = KeyStore::standardPath();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "not a key store";
}

TEST(KeyLookupTest, OneKeyPerLabelKeptInTheKeyStore) {
    testsupport::TemporaryDataRoot root("bastrove-keys-");
    KeyStore store(root.path() / "keys.json");
    KeyGenerator first(store);
    KeyGenerator second(store);
    const auto key = first.symmetricKey("Gallowin", KeyCreation::allowed);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32u);
    EXPECT_EQ(second.symmetricKey("Gallowin", KeyCreation::notAllowed), key)
        << "a second generator over the same store";
    EXPECT_NE(first.symmetricKey("VSDKSalt", KeyCreation::allowed), key);

    const auto text = Z1CryptoUtils::getKeyFromLabel("Gallowin", KeyCreation::allowed);
    ASSERT_TRUE(text);
    const auto decoded = platform::foundation::base64Decoded(*text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), 32u);
    EXPECT_EQ(Z1CryptoUtils::getKeyFromLabel("Gallowin", KeyCreation::notAllowed), text);
    EXPECT_NE(Z1CryptoUtils::getKeyFromLabel("VSDKSalt", KeyCreation::allowed), text);
}

// A damaged key store, an emptied one included, gives no key and is never written over with new keys: the
// store sealed with the old key could never be opened again.
TEST(KeyLookupTest, ADamagedKeyStoreGivesNoKeyAndIsLeftAsItIs) {
    for (const std::string& damaged : {std::string("not a key store"), std::string(), std::string(512, '\0')}) {
        SCOPED_TRACE(damaged.size());
        testsupport::TemporaryDataRoot root("bastrove-keys-");
        const auto path = KeyStore::standardPath();
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << damaged;
        EXPECT_EQ(KeyGenerator().symmetricKey("Gallowin", KeyCreation::allowed), std::nullopt);
        EXPECT_EQ(Z1CryptoUtils::getKeyFromLabel("Gallowin", KeyCreation::allowed), std::nullopt);
        EXPECT_EQ(Z1CryptoUtils::getKeyFromLabel("Gallowin", KeyCreation::allowed), std::nullopt)
            << "no new key on a second try either";
        const auto failure = Z1CryptoUtils::keyFromLabel("Gallowin", KeyCreation::allowed);
        ASSERT_TRUE(failure.isFailure());
        EXPECT_EQ(failure.error()->description(), "The key store file is damaged and was left untouched.");
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    }
}

// A key asked for without leave to make it (what it seals exists) is never made, whatever became of it: a
// lost key store, a lost item, or a key store older than the key. Nothing is written; the key store as it
// was gives the key again.
TEST(KeyLookupTest, AKeyThatMayNotBeMadeIsReportedMissingAndNothingIsWritten) {
    const std::vector<std::pair<std::string, std::function<void()>>> losses{
        {"key store lost", [] { std::filesystem::remove_all(KeyStore::standardPath().parent_path()); }},
        {"item lost", [] { KeyStore::standard().removeItem("com.quorvane.sdk.keygenerator", "Gallowin"); }},
    };
    for (const auto& [name, lose] : losses) {
        SCOPED_TRACE(name);
        testsupport::TemporaryDataRoot root("bastrove-keys-");
        ASSERT_TRUE(KeyGenerator().symmetricKey("VSDKSalt", KeyCreation::allowed));
        const auto key = Z1CryptoUtils::getKeyFromLabel("Gallowin", KeyCreation::allowed);
        ASSERT_TRUE(key) << "a first start makes its keys";
        const auto path = KeyStore::standardPath();
        std::ifstream kept(path, std::ios::binary);
        const std::string keptBytes(std::istreambuf_iterator<char>(kept), {});
        lose();
        const auto exists = std::filesystem::exists(path);
        std::ifstream lost(path, std::ios::binary);
        const std::string lostBytes(std::istreambuf_iterator<char>(lost), {});

        EXPECT_EQ(Z1CryptoUtils::getKeyFromLabel("Gallowin", KeyCreation::notAllowed), std::nullopt);
        const auto failure = Z1CryptoUtils::keyFromLabel("Gallowin", KeyCreation::notAllowed);
        ASSERT_TRUE(failure.isFailure());
        EXPECT_EQ(failure.error()->description(),
                  "The key store has no key for data sealed with one; no new key was made.");
        EXPECT_EQ(std::filesystem::exists(path), exists);
        std::ifstream after(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), lostBytes) << "nothing written";

        platform::security::writePrivateFileAtomically(path, keptBytes);
        EXPECT_EQ(Z1CryptoUtils::getKeyFromLabel("Gallowin", KeyCreation::notAllowed), key) << "the key store put back";
    }
}

TEST(PlatformEncryptionTest, RoundTripsAndRefusesWhatItDidNotMake) {
    testsupport::TemporaryDataRoot root("bastrove-crypt-");
    const std::string plaintext("record cache \0 with a NUL", 25);
    const auto sealed = PlatformEncryption().encrypt(plaintext);
    EXPECT_EQ(sealed.size(), 12 + plaintext.size() + 16);
    EXPECT_EQ(PlatformEncryption().decrypt(sealed), plaintext) << "another encryptor reads it";
    EXPECT_NE(PlatformEncryption().encrypt(plaintext), sealed) << "a fresh nonce each time";

    auto changed = sealed;
    changed[20] = static_cast<char>(changed[20] ^ 1);
    const std::vector<std::pair<const char*, std::string>> refused{
        {"changed byte", changed},
        {"truncated", sealed.substr(0, sealed.size() - 1)},
        {"shorter than nonce and tag", sealed.substr(0, 20)},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : refused) EXPECT_EQ(PlatformEncryption().decrypt(bytes), std::nullopt) << name;

    testsupport::TemporaryDataRoot otherRoot("bastrove-crypt-other-");
    EXPECT_EQ(PlatformEncryption().decrypt(sealed), std::nullopt) << "another key";
}

// Bytes to open were sealed with a key: a decryption that finds none makes none (it could never open them).
TEST(PlatformEncryptionTest, ADecryptionMakesNoKey) {
    const auto sealed = [] {
        testsupport::TemporaryDataRoot elsewhere("bastrove-crypt-elsewhere-");
        return PlatformEncryption().encrypt("sealed elsewhere");
    }();
    testsupport::TemporaryDataRoot root("bastrove-crypt-");
    EXPECT_EQ(PlatformEncryption().decrypt(sealed), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(KeyStore::standardPath()));
    EXPECT_TRUE(PlatformEncryption().decrypt(PlatformEncryption().encrypt("new")));
}

// What a sealer hands on, piece by piece and none larger than 64 KiB, is the output of encrypt() of the
// pieces joined: another encryptor's decrypt reads it. Each sealer has a nonce of its own, and seals once: a
// second run is refused, where a copy of a sealing function would have sealed another text under the nonce.
TEST(PlatformEncryptionTest, ASealerHandsOnWhatEncryptMakesPieceByPieceOnce) {
    testsupport::TemporaryDataRoot root("bastrove-crypt-");
    const std::string large(150'000, 'r');
    const std::vector<std::vector<std::string_view>> cases{{}, {"", ""}, {"0123456789abcdef0", large, "tail"}};
    for (const auto& pieces : cases) {
        SCOPED_TRACE(pieces.size());
        std::string joined;
        for (const auto piece : pieces) joined += piece;
        std::string sealed;
        std::size_t handedOn = 0;
        std::size_t largest = 0;
        auto sealer = PlatformEncryption().sealer();
        sealer.seal(pieces, {}, [&](std::string_view bytes) {
            sealed += bytes;
            ++handedOn;
            largest = std::max(largest, bytes.size());
        });
        EXPECT_EQ(sealed.size(), 12 + joined.size() + 16);
        EXPECT_EQ(PlatformEncryption().decrypt(sealed), joined);
        EXPECT_LE(largest, 64u * 1024);
        EXPECT_GE(handedOn, 2 + (joined.size() + 64 * 1024 - 1) / (64 * 1024));
        EXPECT_THROW(sealer.seal(pieces, {}, [](std::string_view) { FAIL() << "sealed twice under one nonce"; }),
                     platform::security::SecurityError);
    }
    const auto nonceOf = [](platform::security::AESGCMSealer sealer) {
        std::string sealed;
        sealer.seal({}, {}, [&sealed](std::string_view bytes) { sealed += bytes; });
        return sealed.substr(0, 12);
    };
    EXPECT_NE(nonceOf(PlatformEncryption().sealer()), nonceOf(PlatformEncryption().sealer()));
}

// Without a key nothing is encrypted, and no sealer is made; a sealer made before keeps the key it took.
TEST(PlatformEncryptionTest, NoKeyNoEncryption) {
    testsupport::TemporaryDataRoot root("bastrove-crypt-");
    const auto sealed = PlatformEncryption().encrypt("text");
    auto before = PlatformEncryption().sealer();
    std::filesystem::copy_file(KeyStore::standardPath(), root.path() / "intact-keys");
    breakKeyStore();
    EXPECT_THROW(PlatformEncryption().encrypt("text"), std::runtime_error);
    EXPECT_THROW(PlatformEncryption().sealer(), std::runtime_error);
    EXPECT_EQ(PlatformEncryption().decrypt(sealed), std::nullopt);

    std::string sealedBefore;
    const std::string_view text[] = {"text"};
    before.seal(text, {}, [&sealedBefore](std::string_view bytes) { sealedBefore += bytes; });
    std::filesystem::remove(KeyStore::standardPath());
    std::filesystem::copy_file(root.path() / "intact-keys", KeyStore::standardPath());
    EXPECT_EQ(PlatformEncryption().decrypt(sealedBefore), "text");
}

}  // namespace
}  // namespace bastrove
