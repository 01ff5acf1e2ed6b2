// The stored text of the primed notes, {"records": {<object type>: [<note>...]}}, made again for each
// save while encoding only the notes that changed since the last one: every note's text is kept with a
// 128-bit fingerprint of its fields, and a note whose fingerprint was written last time reuses that text.
// The text is byte for byte what encoding the whole map at once gives.
//
// Thread safety: none; the store calls it from the primer's serial executor.
#pragma once

#include "Quintarel/Classes/Presentation/Download/PrimedRecordBookkeeping.h"
#include "Quintarel/Export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT PrimedRecordsText {
public:
    // The text of `records`; valid until the next call.
    const std::string& encode(const PrimedRecordMap& records);
    // Whether the last encode() gave the same text as the one before it (or as the text adopt() took).
    bool unchanged() const { return unchanged_; }
    // Takes `text` (a stored text read back) as the last one given, so that an encode() giving it again is
    // unchanged. What is known of the notes is kept when `text` is the text held already.
    void adopt(std::string text);

private:
    struct Fingerprint {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        auto operator<=>(const Fingerprint&) const = default;
    };
    // Where a note's text lies in `text_`.
    struct NoteText {
        Fingerprint fingerprint;
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    static Fingerprint fingerprintOf(const PrimedRecordModel& note);
    // Appends the text of `note` to `text`, from the last text when it was there; records where it lies.
    void appendNote(const PrimedRecordModel& note, std::string& text, std::vector<NoteText>& notes) const;

    std::string text_;
    std::vector<NoteText> notes_;  // sorted by fingerprint
    bool unchanged_ = false;
};

}  // namespace quintarel
