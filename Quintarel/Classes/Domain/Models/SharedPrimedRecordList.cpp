/*
 * Implements copy-on-write for a note list. Copies and share() hand out the same list and raise
 * `shared_` on the objects involved; edit() checks that flag and, when it is raised, puts a
 * private copy in place before it gives out a changeable reference. An object without a list reads
 * as empty and gets one on its first edit().
 */
#include "Quintarel/Classes/Domain/Models/SharedPrimedRecordList.h"

#include "Platform/Foundation/JSON.h"

namespace quintarel {

namespace {

// What a list that holds none reads and shares.
const std::shared_ptr<const PrimedRecordList>& noNotes() {
    // Static because get() returns a reference into this list, which must outlive the call.
    static const auto none = std::make_shared<const PrimedRecordList>();
    return none;
}

}  // namespace

SharedPrimedRecordList::SharedPrimedRecordList(PrimedRecordList notes)
    : list_(std::make_shared<PrimedRecordList>(std::move(notes))) {}

SharedPrimedRecordList::SharedPrimedRecordList(std::initializer_list<PrimedRecordModel> notes)
    : list_(std::make_shared<PrimedRecordList>(notes)) {}

SharedPrimedRecordList::SharedPrimedRecordList(const SharedPrimedRecordList& other)
    : list_(other.list_), shared_(true) {
    // The source is marked too: otherwise its next edit() would change the list in place under the
    // new copy.
    other.shared_ = true;
}

// The flag travels with the list, so a list that a reader still holds stays marked at its new
// owner.
SharedPrimedRecordList::SharedPrimedRecordList(SharedPrimedRecordList&& other) noexcept
    : list_(std::move(other.list_)), shared_(other.shared_.load()) {
    other.shared_ = false;
}

SharedPrimedRecordList& SharedPrimedRecordList::operator=(const SharedPrimedRecordList& other) {
    if (this != &other) {
        other.shared_ = true;
        list_ = other.list_;
        shared_ = true;
    }
    return *this;
}

SharedPrimedRecordList& SharedPrimedRecordList::operator=(SharedPrimedRecordList&& other) noexcept {
    if (this != &other) {
        list_ = std::move(other.list_);
        shared_ = other.shared_.load();
        other.shared_ = false;
    }
    return *this;
}

const PrimedRecordList& SharedPrimedRecordList::get() const { return list_ ? *list_ : *noNotes(); }

std::shared_ptr<const PrimedRecordList> SharedPrimedRecordList::share() const {
    if (!list_) return noNotes();
    shared_ = true;
    return list_;
}

PrimedRecordList& SharedPrimedRecordList::edit() {
    if (!list_) {
        list_ = std::make_shared<PrimedRecordList>();
    } else if (shared_) {
        // The flag does not count holders. After b = a, b.edit() copies and clears only b's flag;
        // a's stays raised, so a.edit() copies once more even if nobody else holds the list by
        // then.
        list_ = std::make_shared<PrimedRecordList>(*list_);
    }
    shared_ = false;
    return *list_;
}

bool SharedPrimedRecordList::operator==(const SharedPrimedRecordList& other) const {
    return list_ == other.list_ || get() == other.get();
}

void to_json(platform::foundation::JSON& json, const SharedPrimedRecordList& notes) { json = notes.get(); }

void from_json(const platform::foundation::JSON& json, SharedPrimedRecordList& notes) {
    notes = json.get<PrimedRecordList>();
}

}  // namespace quintarel
