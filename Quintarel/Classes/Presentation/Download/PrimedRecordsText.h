// The stored text of the primed notes, {"records": {<object type>: [<note>...]}}, kept as one part for each
// object type ("<type>":[<note>,...]) so that a save encodes only what changed since the last one: a type
// whose notes are the ones its part was made from keeps its part as it is; a changed type's part is made
// again, each of its notes reusing its text from the old part when a note with the same 128-bit
// fingerprint of its fields was there. The whole text is never put together: it is handed on as the parts
// and the punctuation between them (pieces()), which joined are byte for byte what encoding the whole map
// at once gives.
//
// A part's text is held in blocks of about `blockSize` bytes (kBlockSize), cut between notes. A part made
// again lets go of each old block as soon as the last note taken from it is copied, so that while a large
// list is made again (its notes keep their order, new ones come in between) its old text and its new one
// are not held whole side by side.
//
// Thread safety: none; the store calls it from the primer's serial executor.
#pragma once

#include "Platform/Foundation/AllocatorSettings.h"
#include "Quintarel/Classes/Presentation/Download/PrimedRecordBookkeeping.h"
#include "Quintarel/Export.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quintarel {

class QUINTAREL_EXPORT PrimedRecordsText {
public:
    // As large as the allocator's mapping threshold: each block is mapped on its own, apart from the
    // arenas, so that the blocks a remake lets go of go back whole instead of leaving holes among the
    // arenas' small blocks (AllocatorSettings.h).
    static constexpr std::size_t kBlockSize = platform::foundation::kMappingThreshold;

    // REQUIRES: `blockSize` > 0 (tests take small blocks, to cut lists of a few notes).
    explicit PrimedRecordsText(std::size_t blockSize = kBlockSize);

    // Brings the parts up to `records`. Returns whether the text differs from the one the parts gave
    // before this call (or from the text adopt() took); true on the first call without adopt().
    bool update(const PrimedRecordMap& records);
    // The whole text of the last update(), in the pieces that joined make it; they stay valid until the next
    // update().
    std::vector<std::string_view> pieces() const;
    // Whether `stored` is that text, compared piece by piece without putting the text together.
    bool matches(std::string_view stored) const;
    // Takes `text` (a stored text read back) as the last one given: the next update() reports a change
    // only when its text differs from it. The parts stay, for their notes' texts to be reused.
    void adopt(std::string text);

private:
    struct Fingerprint {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        auto operator<=>(const Fingerprint&) const = default;
    };
    // Where a note's text lies in its type's part.
    struct Place {
        std::size_t offset = 0;  // in its block
        std::uint32_t block = 0;
        std::uint32_t length = 0;
    };
    struct NoteText {
        Fingerprint fingerprint;
        Place place;
    };
    struct TypePart {
        std::vector<std::string> blocks;  // "<type>":[<note>,...] cut between notes
        std::vector<Fingerprint> order;   // the notes' fingerprints in list order
        std::vector<NoteText> notes;      // sorted by fingerprint
    };

    static Fingerprint fingerprintOf(const PrimedRecordModel& note);
    // Where the text of the note with `fingerprint` lies in `part`, or null when it has none.
    static const NoteText* keptNote(const TypePart& part, const Fingerprint& fingerprint);
    static std::string_view textOf(const TypePart& part, const Place& place);
    // Makes `part` again for `notes` unless they are the notes it was made from. Returns whether its text
    // changed.
    bool updatePart(TypePart& part, const std::string& type, const PrimedRecordList& notes) const;
    // Brings `part.order` up to `notes` in place; whether the text stays the same is answered in `sameText`.
    // Returns whether any fingerprint changed.
    static bool updateOrder(TypePart& part, const PrimedRecordList& notes, bool& sameText);
    // Makes the blocks and the index of `part` again from its order, releasing the old blocks as it goes.
    void makeAgain(TypePart& part, const std::string& type, const PrimedRecordList& notes) const;

    const std::size_t blockSize_;
    std::map<std::string, TypePart> parts_;
    std::optional<std::string> adopted_;
    bool updated_ = false;
};

}  // namespace quintarel
