#include "Quintarel/Classes/Presentation/Download/PrimedRecordsText.h"

#include "Platform/Foundation/JSON.h"

#include <algorithm>
#include <bit>
#include <functional>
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
    for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * kFNVPrime;
    return hash;
}

std::uint64_t mixed(std::uint64_t hash, std::uint64_t value) {
    return (hash ^ (value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2))) * kFNVPrime;
}

}  // namespace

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

bool PrimedRecordsText::updatePart(TypePart& part, const std::string& type, const PrimedRecordList& notes) {
    std::vector<Fingerprint> order;
    order.reserve(notes.size());
    for (const auto& note : notes) order.push_back(fingerprintOf(note));
    if (!part.text.empty() && order == part.order) return false;
    TypePart made;
    made.text.reserve(part.text.size() + part.text.size() / 8);
    made.notes.reserve(notes.size());
    made.text += toJSONString(JSON(type));
    made.text += ":[";
    for (std::size_t index = 0; index < notes.size(); ++index) {
        if (index > 0) made.text += ',';
        const auto& fingerprint = order[index];
        const auto found = std::lower_bound(part.notes.begin(), part.notes.end(), fingerprint,
                                            [](const NoteText& kept, const Fingerprint& wanted) {
                                                return kept.fingerprint < wanted;
                                            });
        const std::size_t offset = made.text.size();
        if (found != part.notes.end() && found->fingerprint == fingerprint) {
            made.text.append(part.text, found->offset, found->length);
        } else {
            made.text += toJSONString(JSON(notes[index]));
        }
        made.notes.push_back(NoteText{fingerprint, offset, made.text.size() - offset});
    }
    made.text += ']';
    std::sort(made.notes.begin(), made.notes.end(),
              [](const NoteText& left, const NoteText& right) { return left.fingerprint < right.fingerprint; });
    made.order = std::move(order);
    const bool changed = made.text != part.text;
    part = std::move(made);
    return changed;
}

bool PrimedRecordsText::update(const PrimedRecordMap& records) {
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
        if (updatePart(part->second, type, notes) || added) changed = true;
    }
    if (adopted_) {
        changed = !matches(*adopted_);
        adopted_.reset();
    }
    return changed;
}

std::vector<std::string_view> PrimedRecordsText::pieces() const {
    std::vector<std::string_view> pieces;
    pieces.reserve(2 * parts_.size() + 2);
    pieces.push_back("{\"records\":{");
    bool first = true;
    for (const auto& [type, part] : parts_) {
        if (!std::exchange(first, false)) pieces.push_back(",");
        pieces.push_back(part.text);
    }
    pieces.push_back("}}");
    return pieces;
}

bool PrimedRecordsText::matches(std::string_view stored) const {
    for (const auto piece : pieces()) {
        if (!stored.starts_with(piece)) return false;
        stored.remove_prefix(piece.size());
    }
    return stored.empty();
}

void PrimedRecordsText::adopt(std::string text) { adopted_ = std::move(text); }

}  // namespace quintarel
