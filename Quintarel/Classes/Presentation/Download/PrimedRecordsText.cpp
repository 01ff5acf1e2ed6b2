/*
 * Holds the JSON text of the primed notes as blocks for each object type and reuses the texts of
 * known notes, found by fingerprint. update() drops the parts of vanished types and hands the
 * others to updatePart, where updateOrder compares fingerprints and makeAgain rebuilds the blocks
 * if some differ. pieces() lends out views of the blocks, and matches() checks a stored text
 * against them. A part's blocks, order and index describe one another, so they have to change
 * together.
 */
#include "Quintarel/Classes/Presentation/Download/PrimedRecordsText.h"

#include "Platform/Foundation/JSON.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>

namespace quintarel {

namespace {

using platform::foundation::JSON;
using platform::foundation::toJSONString;

constexpr std::uint64_t kFNVOffset = 14695981039346656037ull;
constexpr std::uint64_t kFNVPrime = 1099511628211ull;

// FNV-1a over the bytes, continuing from `hash`.
std::uint64_t fnv(std::uint64_t hash, std::string_view bytes) {
    // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
    // disturb the hash's upper bits too.
    for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * kFNVPrime;
    return hash;
}

std::uint64_t mixed(std::uint64_t hash, std::uint64_t value) {
    return (hash ^ (value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2))) * kFNVPrime;
}

}  // namespace

PrimedRecordsText::PrimedRecordsText(std::size_t blockSize) : blockSize_(blockSize) {}

PrimedRecordsText::Fingerprint PrimedRecordsText::fingerprintOf(const PrimedRecordModel& note) {
    // Two independent hashes over the fields, each field with its length so that bytes cannot move
    // between fields unnoticed; the date by its exact bits.
    const auto date = std::bit_cast<std::uint64_t>(note.lastModifiedDate.secondsSinceReferenceDate());
    Fingerprint fingerprint{0, kFNVOffset};
    for (const std::string* field : {&note.id, &note.name, &note.subtitle}) {
        fingerprint.high = mixed(mixed(fingerprint.high, std::hash<std::string>{}(*field)), field->size());
        fingerprint.low = fnv(mixed(fingerprint.low, field->size()), *field);
    }
    fingerprint.high = mixed(fingerprint.high, date);
    fingerprint.low = mixed(fingerprint.low, date);
    return fingerprint;
}

const PrimedRecordsText::NoteText* PrimedRecordsText::keptNote(const TypePart& part, const Fingerprint& fingerprint) {
    // The binary search relies on the sort at the end of makeAgain. A note listed twice has two
    // entries, and either may serve, as their texts are equal.
    const auto found = std::lower_bound(
        part.notes.begin(), part.notes.end(), fingerprint,
        [](const NoteText& kept, const Fingerprint& wanted) { return kept.fingerprint < wanted; });
    return found != part.notes.end() && found->fingerprint == fingerprint ? &*found : nullptr;
}

std::string_view PrimedRecordsText::textOf(const TypePart& part, const Place& place) {
    return std::string_view(part.blocks[place.block]).substr(place.offset, place.length);
}

bool PrimedRecordsText::updateOrder(TypePart& part, const PrimedRecordList& notes, bool& sameText) {
    auto& order = part.order;
    // Empty `blocks` mark a part not yet made, or reset after an exception; a finished part has at
    // least one block, even for an empty list. Without this check a new type with no notes would
    // compare 0 with 0 and never get its text.
    const bool sameCount = !part.blocks.empty() && notes.size() == order.size();
    sameText = sameCount;
    bool changed = !sameCount;
    order.resize(notes.size());
    for (std::size_t index = 0; index < notes.size(); ++index) {
        const auto fingerprint = fingerprintOf(notes[index]);
        if (fingerprint == order[index]) continue;
        changed = true;
        // Another note in this place (read before the new one takes it): the text stays the same only
        // when the two notes' texts are the same (texts with invalid UTF-8 may be).
        if (sameText) {
            const auto* old = keptNote(part, order[index]);
            const auto* kept = keptNote(part, fingerprint);
            // A note without an index entry has no old text to compare, so its place counts as
            // changed.
            sameText = old && (kept ? textOf(part, kept->place) == textOf(part, old->place)
                                    : toJSONString(JSON(notes[index])) == textOf(part, old->place));
        }
        order[index] = fingerprint;
    }
    return changed;
}

void PrimedRecordsText::makeAgain(TypePart& part, const std::string& type, const PrimedRecordList& notes) const {
    // Where the old text of each note lies (no block when it has none), and how many notes each old block
    // still serves: a block serving none is let go of, and so is the old index once it has been read.
    constexpr auto kNone = std::numeric_limits<std::uint32_t>::max();
    std::vector<Place> kept(notes.size(), Place{0, kNone, 0});
    std::vector<std::size_t> serves(part.blocks.size(), 0);
    for (std::size_t index = 0; index < notes.size(); ++index) {
        if (const auto* found = keptNote(part, part.order[index])) {
            kept[index] = found->place;
            // Counts uses, not distinct notes. If old block 0 holds A and B, block 1 holds C and
            // the new list is A, B, then `serves` is {2, 0}: block 1 goes before copying starts,
            // block 0 after B.
            ++serves[found->place.block];
        }
    }
    std::vector<NoteText>().swap(part.notes);
    // Swapping with an empty string gives the memory back, which clear() need not do. The slot
    // itself stays, so the block numbers in `kept` remain right.
    const auto release = [&part](std::size_t block) { std::string().swap(part.blocks[block]); };
    for (std::size_t block = 0; block < serves.size(); ++block) {
        if (serves[block] == 0) release(block);
    }

    std::vector<std::string> blocks;
    std::vector<NoteText> index;
    index.reserve(notes.size());
    std::string block;
    block.reserve(blockSize_);
    block += toJSONString(JSON(type));
    block += ":[";
    std::string encoded;
    for (std::size_t at = 0; at < notes.size(); ++at) {
        std::string_view text;
        const bool reused = kept[at].block != kNone;
        if (reused) {
            text = textOf(part, kept[at]);
        } else {
            encoded = toJSONString(JSON(notes[at]));
            text = encoded;
        }
        const std::size_t separator = at > 0 ? 1 : 0;
        // With blockSize_ 16 and type T, the opening "T":[ takes 5 bytes and a 10-byte note brings
        // it to 15. A second such note would need 15 + 1 + 10 = 26, so a new block starts with the
        // comma and the note lies at offset 1. A note longer than blockSize_ is not split; its
        // block grows past the limit.
        if (block.size() + separator + text.size() > blockSize_) {
            blocks.push_back(std::move(block));
            block = std::string();
            block.reserve(blockSize_);
        }
        if (separator) block += ',';
        const std::size_t offset = block.size();
        block += text;
        // A note of 4 GiB or more (no record's fields come near) is made again each time rather than indexed.
        if (text.size() <= std::numeric_limits<std::uint32_t>::max()) {
            index.push_back(NoteText{part.order[at], Place{offset, static_cast<std::uint32_t>(blocks.size()),
                                                           static_cast<std::uint32_t>(text.size())}});
        }
        // Comes after the copy because `text` may point into the block released here.
        if (reused && --serves[kept[at].block] == 0) release(kept[at].block);
    }
    block += ']';
    blocks.push_back(std::move(block));
    std::sort(index.begin(), index.end(),
              [](const NoteText& left, const NoteText& right) { return left.fingerprint < right.fingerprint; });
    // The old blocks are replaced only now, since textOf reads them through `part` during the
    // loop.
    part.blocks = std::move(blocks);
    part.notes = std::move(index);
}

bool PrimedRecordsText::updatePart(TypePart& part, const std::string& type, const PrimedRecordList& notes) const {
    try {
        bool sameText = false;
        if (!updateOrder(part, notes, sameText)) return false;
        // Needs the order that updateOrder has just filled in, and runs even when the text stayed
        // the same, so that the index follows the new fingerprints.
        makeAgain(part, type, notes);
        return !sameText;
    } catch (...) {
        // Half made again: the next update makes it whole, with nothing to reuse.
        part = TypePart{};
        throw;
    }
}

bool PrimedRecordsText::update(const PrimedRecordMap& records) {
    // The first call counts as a change even for an empty map, whose text has not been given out
    // before.
    bool changed = !std::exchange(updated_, true);
    for (auto kept = parts_.begin(); kept != parts_.end();) {
        if (records.contains(kept->first)) {
            ++kept;
        } else {
            kept = parts_.erase(kept);
            changed = true;
        }
    }
    for (const auto& [type, notes] : records) {
        auto [part, added] = parts_.try_emplace(type);
        // updatePart stands first so that the || cannot skip it for a type just added.
        if (updatePart(part->second, type, notes) || added) changed = true;
    }
    if (adopted_) {
        // Replaces the answer gathered above, which is relative to the parts' earlier text, while
        // the caller now asks about the adopted one. That text is then dropped, so it counts for
        // one update only.
        changed = !matches(*adopted_);
        adopted_.reset();
    }
    return changed;
}

std::vector<std::string_view> PrimedRecordsText::pieces() const {
    std::vector<std::string_view> pieces;
    // Two for the opening and closing pieces, then each type's blocks and a comma. One type with 3
    // blocks reserves 6 and uses 5, as the first type has no comma.
    std::size_t count = 2;
    for (const auto& [type, part] : parts_) count += part.blocks.size() + 1;
    pieces.reserve(count);
    pieces.push_back("{\"records\":{");
    bool first = true;
    for (const auto& [type, part] : parts_) {
        if (!std::exchange(first, false)) pieces.push_back(",");
        for (const auto& block : part.blocks) pieces.push_back(block);
    }
    pieces.push_back("}}");
    return pieces;
}

bool PrimedRecordsText::matches(std::string_view stored) const {
    for (const auto piece : pieces()) {
        if (!stored.starts_with(piece)) return false;
        stored.remove_prefix(piece.size());
    }
    // Bytes left over mean that `stored` merely begins with this text.
    return stored.empty();
}

void PrimedRecordsText::adopt(std::string text) { adopted_ = std::move(text); }

}  // namespace quintarel
