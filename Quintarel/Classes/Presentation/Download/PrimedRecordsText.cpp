#include "Quintarel/Classes/Presentation/Download/PrimedRecordsText.h"

#include "Platform/Foundation/JSON.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string_view>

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

void PrimedRecordsText::appendNote(const PrimedRecordModel& note, std::string& text,
                                   std::vector<NoteText>& notes) const {
    const auto fingerprint = fingerprintOf(note);
    const auto found = std::lower_bound(notes_.begin(), notes_.end(), fingerprint,
                                        [](const NoteText& kept, const Fingerprint& wanted) {
                                            return kept.fingerprint < wanted;
                                        });
    const std::size_t offset = text.size();
    if (found != notes_.end() && found->fingerprint == fingerprint) {
        text.append(text_, found->offset, found->length);
    } else {
        text += toJSONString(JSON(note));
    }
    notes.push_back(NoteText{fingerprint, offset, text.size() - offset});
}

const std::string& PrimedRecordsText::encode(const PrimedRecordMap& records) {
    std::string text;
    text.reserve(text_.size() + text_.size() / 8);
    std::vector<NoteText> notes;
    std::size_t noteCount = 0;
    for (const auto& [type, typeNotes] : records) noteCount += typeNotes.size();
    notes.reserve(noteCount);
    text += "{\"records\":{";
    bool firstType = true;
    for (const auto& [type, typeNotes] : records) {
        if (!std::exchange(firstType, false)) text += ',';
        text += toJSONString(JSON(type));
        text += ":[";
        bool firstNote = true;
        for (const auto& note : typeNotes) {
            if (!std::exchange(firstNote, false)) text += ',';
            appendNote(note, text, notes);
        }
        text += ']';
    }
    text += "}}";
    std::sort(notes.begin(), notes.end(),
              [](const NoteText& left, const NoteText& right) { return left.fingerprint < right.fingerprint; });
    unchanged_ = text == text_;
    text_ = std::move(text);
    notes_ = std::move(notes);
    return text_;
}

void PrimedRecordsText::adopt(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    notes_.clear();
}

}  // namespace quintarel
