/*
 * Checks hashing, random bytes, AES-GCM sealing and the error texts through their public
 * interfaces. Published vectors fix the digests and the box layout of nonce, ciphertext and tag,
 * while round trips with fresh keys cover sizes, splits and refusals. The sealer tests pass a
 * fixed nonce where boxes must be compared byte for byte, and let the sealer choose one where
 * nonces must differ. Two helpers serve several tests: one decodes hexadecimal text, the other
 * reports which code an operation threw.
 */
#include "Platform/Security/AESGCM.h"
#include "Platform/Security/AESGCMSealer.h"
#include "Platform/Security/SecureRandom.h"
#include "Platform/Security/SecurityError.h"
#include "Platform/Security/SHA256.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::security {
namespace {

using namespace std::string_literals;

// Takes two digits for each byte, so "cafe" gives the two bytes 0xca and 0xfe. An odd last digit
// is dropped without an error, and a pair that does not start with a hexadecimal digit makes
// std::stoi throw.
std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// Runs the operation and returns the code of the SecurityError it throws. Exceptions of other
// types pass through and fail the test in GoogleTest.
template <class Operation>
SecurityError::Code errorCodeOf(Operation operation) {
    try {
        operation();
    } catch (const SecurityError& error) {
        return error.code();
    }
    ADD_FAILURE() << "no SecurityError thrown";
    // The value only satisfies the return type. The failure recorded above fails the test even
    // where the caller expects this very code.
    return SecurityError::Code::cryptographicFailure;
}

struct DigestCase {
    std::string input;
    std::string hex;
};

TEST(SHA256Test, KnownVectorsInLowerCaseHex) {
    // The 56-byte input is one where padding matters: with the mandatory marker byte and 8-byte
    // length it needs 65 bytes, one more than a 64-byte block, so a second block is hashed. The
    // million letters run through many blocks.
    const DigestCase cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SHA256::hexHash(c.input), c.hex) << "input of " << c.input.size() << " bytes";
        EXPECT_EQ(SHA256::hash(c.input), fromHex(c.hex));
    }
}

TEST(SHA256Test, HashesEveryByteIncludingNul) {
    // The s suffix keeps all three bytes; a plain literal turned into a string_view would end at
    // the NUL and make both inputs "a".
    EXPECT_NE(SHA256::hexHash("a\0b"s), SHA256::hexHash("a"));
    EXPECT_EQ(SHA256::hash("a\0b"s).size(), SHA256::kDigestSize);
}

TEST(SecureRandomTest, GivesTheRequestedNumberOfUnpredictableBytes) {
    EXPECT_TRUE(secureRandomBytes(0).empty());
    auto first = secureRandomBytes(32);
    auto second = secureRandomBytes(32);
    EXPECT_EQ(first.size(), 32u);
    // Two honest 32-byte results are equal with a chance of 1 in 2^256, so equality means a broken
    // generator.
    EXPECT_NE(first, second);
}

TEST(AESGCMTest, OpensWhatItSealsForManySizes) {
    const auto key = AESGCM::makeKey();
    // The sizes 15, 16 and 17 lie around the cipher's 16-byte block, 0 gives a box of nonce and
    // tag alone, and 100,001 ends in a partial block.
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 4096u, 100'001u}) {
        std::string plaintext(size, '\0');
        // The cast keeps the low 8 bits; as 7 is odd, the pattern runs through all 256 byte
        // values, NUL included, before it repeats.
        for (std::size_t i = 0; i < size; ++i) plaintext[i] = static_cast<char>(i * 7);
        auto box = AESGCM::seal(plaintext, key, "context");
        EXPECT_EQ(box.size(), AESGCM::kNonceSize + size + AESGCM::kTagSize);
        EXPECT_EQ(AESGCM::open(box, key, "context"), plaintext) << size;
    }
}

TEST(AESGCMTest, PiecesSealAsTheirJoinedText) {
    const auto key = AESGCM::makeKey();
    std::string text(40'000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 13);
    // The pieces below are views into text, so it must stay alive and unchanged while they are
    // used.
    const std::string_view all(text);
    // Splits on and off the cipher's 16-byte blocks, with empty pieces among them.
    const std::vector<std::vector<std::string_view>> splits{
        {},
        {all.substr(0, 0)},
        {all.substr(0, 64), all.substr(64)},
        {all.substr(0, 7), all.substr(7, 0), all.substr(7, 30'000), all.substr(30'007)},
        {all.substr(0, 1), all.substr(1, 1), all.substr(2, 17), all.substr(19)}};
    // The fourth split, for example, has pieces of 7, 0, 30,000 and 9,993 bytes, so block borders
    // fall inside pieces. The first two both stand for an empty text, once without pieces and once
    // with an empty one.
    for (const auto& pieces : splits) {
        std::string joined;
        for (const auto piece : pieces) joined += piece;
        const auto box = AESGCM::seal(pieces, key, "context");
        EXPECT_EQ(box.size(), AESGCM::kNonceSize + joined.size() + AESGCM::kTagSize);
        EXPECT_EQ(AESGCM::open(box, key, "context"), joined) << pieces.size() << " pieces";
    }
}

TEST(AESGCMTest, EachSealUsesAFreshNonce) {
    const auto key = AESGCM::makeKey();
    // GCM loses its protection when a nonce is used twice under one key, so even equal texts must
    // get different nonces.
    auto first = AESGCM::seal("same text", key);
    auto second = AESGCM::seal("same text", key);
    EXPECT_NE(first.substr(0, AESGCM::kNonceSize), second.substr(0, AESGCM::kNonceSize));
    EXPECT_NE(first, second);
}

// The AES-256 case with a 96-bit IV and authenticated data from the GCM specification (test case 16):
// a box laid out as nonce || ciphertext || tag opens, so the layout and the cipher are the standard ones.
TEST(AESGCMTest, OpensTheStandardTestVector) {
    const auto key = fromHex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    const auto nonce = fromHex("cafebabefacedbaddecaf888");
    const auto ciphertext = fromHex(
        "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
        "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662");
    const auto tag = fromHex("76fc6ece0f4e1768cddf8853bb2d551b");
    const auto aad = fromHex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    const auto plaintext = fromHex(
        "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
        "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39");
    // The box is 12 + 60 + 16 = 88 bytes. The 60 bytes of ciphertext are three whole blocks and
    // one of 12 bytes, so the partial last block is covered too.
    EXPECT_EQ(AESGCM::open(nonce + ciphertext + tag, key, aad), plaintext);
}

// What a sealer under `key` and `nonce` hands on, and in how many pieces.
struct SealedPieces {
    std::string box;
    std::vector<std::size_t> sizes;
};

// Makes a new sealer for each call, as one seals only once, and gives it copies of the key and
// nonce so that the caller can use them again. Box and piece sizes are gathered in the order in
// which the sealer hands them on.
SealedPieces sealedInto(std::span<const std::string_view> plaintext, std::string_view key, std::string_view nonce,
                        std::string_view authenticatedData) {
    SealedPieces sealed;
    AESGCMSealer(foundation::Data(key), foundation::Data(nonce))
        .seal(plaintext, authenticatedData, [&sealed](std::string_view bytes) {
            sealed.box += bytes;
            sealed.sizes.push_back(bytes.size());
        });
    return sealed;
}

// Sealed into pieces, the standard case gives the standard box however its plaintext is split; a large text
// gives the same box in pieces of at most kSealPieceSize bytes after the nonce, the tag last, and it opens.
TEST(AESGCMSealerTest, SealingIntoPiecesGivesTheStandardBoxHoweverTheTextIsSplit) {
    const auto key = fromHex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    const auto nonce = fromHex("cafebabefacedbaddecaf888");
    const auto aad = fromHex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    const auto plaintext = fromHex(
        "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
        "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39");
    const auto standard = nonce +
                          fromHex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                                  "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662") +
                          fromHex("76fc6ece0f4e1768cddf8853bb2d551b");
    const std::string_view all(plaintext);
    // The last split has pieces of 17, 1 and 42 bytes: the first ends one byte into the second
    // block, so the cipher must carry its position within a block from piece to piece.
    const std::vector<std::vector<std::string_view>> splits{
        {all}, {all.substr(0, 0), all, all.substr(0, 0)}, {all.substr(0, 17), all.substr(17, 1), all.substr(18)}};
    for (const auto& pieces : splits) EXPECT_EQ(sealedInto(pieces, key, nonce, aad).box, standard) << pieces.size();

    std::string large(3 * AESGCM::kSealPieceSize + 1000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31);
    const std::string_view text(large);
    const std::string_view whole[] = {text};
    // The first piece of 5 bytes shifts the later ones against the output pieces, so input borders
    // and output borders do not coincide.
    const std::string_view split[] = {text.substr(0, 5), text.substr(5, AESGCM::kSealPieceSize * 2),
                                      text.substr(5 + AESGCM::kSealPieceSize * 2)};
    // Reusing the nonce is deliberate: only with the same key, nonce and text can the two boxes be
    // expected to be equal.
    const auto once = sealedInto(whole, key, nonce, aad);
    const auto inPieces = sealedInto(split, key, nonce, aad);
    EXPECT_EQ(inPieces.box, once.box);
    EXPECT_EQ(AESGCM::open(once.box, key, aad), large);
    EXPECT_EQ(once.sizes.front(), AESGCM::kNonceSize);
    EXPECT_EQ(once.sizes.back(), AESGCM::kTagSize);
    // Two for the nonce and the tag, four for the ciphertext: three times kSealPieceSize plus 1000
    // bytes does not fit into three pieces of that size.
    EXPECT_EQ(once.sizes.size(), 2u + 4u);
    for (const auto size : inPieces.sizes) EXPECT_LE(size, AESGCM::kSealPieceSize);
}

// A sealer runs once: a second run, after a whole one or after one its output cut short, and a run of one
// moved from, are refused with nothing handed on. Each sealer made with a key alone has a nonce of its own;
// a key or a nonce of the wrong length makes none, and stays with its caller.
TEST(AESGCMSealerTest, ASealerSealsOnceAndASecondRunIsRefused) {
    const auto key = AESGCM::makeKey();
    const std::string text(2 * AESGCM::kSealPieceSize, 'x');
    const std::string_view pieces[] = {text};
    // Checks both signs of a spent sealer: spent() says so, and another run throws sealerSpent
    // before any output, since the callback itself fails the test when called.
    const auto refusesASecondRun = [&pieces](AESGCMSealer& sealer) {
        EXPECT_TRUE(sealer.spent());
        EXPECT_EQ(errorCodeOf([&] { sealer.seal(pieces, "", [](std::string_view) { FAIL() << "handed on"; }); }),
                  SecurityError::Code::sealerSpent);
    };

    AESGCMSealer whole{foundation::Data(key)};
    EXPECT_FALSE(whole.spent());
    std::string box;
    whole.seal(pieces, "name", [&box](std::string_view bytes) { box += bytes; });
    EXPECT_EQ(AESGCM::open(box, key, "name"), text);
    refusesASecondRun(whole);

    // The output throws on its second call, after the first bytes have gone out. The exception
    // must reach the caller as it is, no further output may follow, and the sealer must count as
    // spent although no whole box was made, because its nonce has been used.
    AESGCMSealer cut{foundation::Data(key)};
    int outputs = 0;
    EXPECT_THROW(cut.seal(pieces, "",
                          [&outputs](std::string_view) {
                              if (++outputs == 2) throw std::runtime_error("disk full");
                          }),
                 std::runtime_error);
    EXPECT_EQ(outputs, 2);
    refusesASecondRun(cut);

    // Moving hands the one permitted run to the new object. Were the source still usable, two
    // texts could be sealed under the same key and nonce.
    AESGCMSealer first{foundation::Data(key)};
    AESGCMSealer moved(std::move(first));
    refusesASecondRun(first);
    std::string other;
    moved.seal(pieces, "name", [&other](std::string_view bytes) { other += bytes; });
    // The two boxes come from sealers made separately with the same key, so their nonces must
    // differ.
    EXPECT_NE(other.substr(0, AESGCM::kNonceSize), box.substr(0, AESGCM::kNonceSize));

    // std::move is only a cast, so the caller's key survives if the constructor checks the length
    // before it takes the contents. The comparison after the throw holds it to that order.
    foundation::Data shortKey("short");
    EXPECT_EQ(errorCodeOf([&] { AESGCMSealer{std::move(shortKey)}; }), SecurityError::Code::invalidKeySize);
    EXPECT_EQ(shortKey, "short");
    foundation::Data shortNonce("short");
    // Here the key has the right length and only the nonce is wrong, so both must be checked
    // before the key is taken.
    foundation::Data kept(key);
    EXPECT_EQ(errorCodeOf([&] { AESGCMSealer(std::move(kept), std::move(shortNonce)); }),
              SecurityError::Code::cryptographicFailure);
    EXPECT_EQ(kept, key);
}

TEST(AESGCMTest, AnyAlteredByteIsRefused) {
    const auto key = AESGCM::makeKey();
    const auto box = AESGCM::seal("attack at dawn", key);
    // Goes through all 42 bytes of the box: 12 of nonce, 14 of ciphertext and 16 of tag. Flipping
    // one bit in any of the three parts must fail authentication.
    for (std::size_t i = 0; i < box.size(); ++i) {
        auto altered = box;
        altered[i] = static_cast<char>(altered[i] ^ 0x01);
        EXPECT_EQ(errorCodeOf([&] { AESGCM::open(altered, key); }), SecurityError::Code::authenticationFailed)
            << "byte " << i;
    }
}

TEST(AESGCMTest, WrongKeyOrAuthenticatedDataIsRefused) {
    const auto key = AESGCM::makeKey();
    // The box is bound to its authenticated data, which is not stored in it: the opener must
    // supply the same "record 1". Another label is refused, and so is leaving it out.
    const auto box = AESGCM::seal("secret", key, "record 1");
    EXPECT_EQ(errorCodeOf([&] { AESGCM::open(box, AESGCM::makeKey(), "record 1"); }),
              SecurityError::Code::authenticationFailed);
    EXPECT_EQ(errorCodeOf([&] { AESGCM::open(box, key, "record 2"); }), SecurityError::Code::authenticationFailed);
    EXPECT_EQ(errorCodeOf([&] { AESGCM::open(box, key); }), SecurityError::Code::authenticationFailed);
}

TEST(AESGCMTest, MalformedInputsGiveTheirOwnErrors) {
    const auto key = AESGCM::makeKey();
    const auto box = AESGCM::seal("", key);
    // An empty text gives the shortest possible box, 12 + 16 = 28 bytes. One byte less cannot hold
    // nonce and tag, so the length check answers before any authentication.
    EXPECT_EQ(errorCodeOf([&] { AESGCM::open(box.substr(0, box.size() - 1), key); }),
              SecurityError::Code::malformedSealedBox);
    // A 16-byte key would suit AES-128, but only 32 bytes are accepted here; the next check covers
    // a key one byte too long.
    EXPECT_EQ(errorCodeOf([&] { AESGCM::seal("x", key.substr(0, 16)); }), SecurityError::Code::invalidKeySize);
    EXPECT_EQ(errorCodeOf([&] { AESGCM::open(box, key + "x"); }), SecurityError::Code::invalidKeySize);
}

TEST(SecurityErrorTest, DescriptionsAreFixedAndDistinct) {
    const SecurityError::Code codes[] = {
        SecurityError::Code::randomGenerationFailed, SecurityError::Code::cryptographicFailure,
        SecurityError::Code::invalidKeySize,         SecurityError::Code::malformedSealedBox,
        SecurityError::Code::authenticationFailed,   SecurityError::Code::invalidItemLabel,
        SecurityError::Code::keyStoreUnavailable,    SecurityError::Code::keyStoreCorrupt,
        SecurityError::Code::keyStoreMissing,        SecurityError::Code::fileUnreadable,
        SecurityError::Code::folderNotMade,          SecurityError::Code::fileNotWritten,
        SecurityError::Code::fileNotLocked,          SecurityError::Code::keyMismatch,
    };
    std::set<std::string> seen;
    for (auto code : codes) {
        // Without a cause the description is the fixed sentence alone, so the set compares just
        // those. An insert that reports false means that two codes share a text.
        SecurityError error(code);
        EXPECT_EQ(std::string(error.what()), error.description());
        EXPECT_TRUE(seen.insert(error.description()).second) << error.description();
    }
}

}  // namespace
}  // namespace platform::security
