// One object type's notes as the primer's table keeps them: a value whose copies share one list until one
// of them changes it. share() gives the list itself to a reader (the offline records page), which keeps it
// as it was for as long as it holds it, without a copy: the next change of any copy that shared it works on
// a copy of its own. Every change goes through edit() or the changing members below, each of which first
// copies a list that was shared; a reference or iterator they give is for changes made before the list is
// shared again.
//
// Equality compares the notes. JSON: the list of notes (PrimedRecordModel's form).
//
// Thread safety: a value (the table's lock guards the table's copy, share() included); a list taken with
// share() never changes and may be read on any thread.
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Quintarel/Classes/Domain/Models/PrimedRecordModel.h"
#include "Quintarel/Export.h"

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>

namespace quintarel {

class QUINTAREL_EXPORT SharedPrimedRecordList {
public:
    using value_type = PrimedRecordModel;
    using iterator = PrimedRecordList::iterator;
    using const_iterator = PrimedRecordList::const_iterator;

    // Implicit, as the table's values are lists.
    SharedPrimedRecordList() = default;
    SharedPrimedRecordList(PrimedRecordList notes);
    SharedPrimedRecordList(std::initializer_list<PrimedRecordModel> notes);
    // Both copies share the list from then on.
    SharedPrimedRecordList(const SharedPrimedRecordList& other);
    SharedPrimedRecordList(SharedPrimedRecordList&& other) noexcept;
    SharedPrimedRecordList& operator=(const SharedPrimedRecordList& other);
    SharedPrimedRecordList& operator=(SharedPrimedRecordList&& other) noexcept;

    const PrimedRecordList& get() const;
    operator const PrimedRecordList&() const { return get(); }
    // The list itself, kept as it is now by whoever holds it.
    std::shared_ptr<const PrimedRecordList> share() const;
    // The list to change: a copy of its own first when it was shared.
    PrimedRecordList& edit();

    std::size_t size() const { return get().size(); }
    bool empty() const { return get().empty(); }
    const_iterator begin() const { return get().begin(); }
    const_iterator end() const { return get().end(); }
    const PrimedRecordModel& operator[](std::size_t index) const { return get()[index]; }

    iterator begin() { return edit().begin(); }
    iterator end() { return edit().end(); }
    PrimedRecordModel& operator[](std::size_t index) { return edit()[index]; }
    void push_back(PrimedRecordModel note) { edit().push_back(std::move(note)); }
    void pop_front() { edit().pop_front(); }
    iterator insert(const_iterator at, PrimedRecordModel note) { return edit().insert(at, std::move(note)); }
    iterator erase(const_iterator at) { return edit().erase(at); }
    void clear() { edit().clear(); }

    bool operator==(const SharedPrimedRecordList& other) const;

private:
    std::shared_ptr<PrimedRecordList> list_;
    // Whether another copy or a reader may hold list_: set by copies and share(), cleared by edit()'s copy.
    mutable std::atomic<bool> shared_{false};
};

QUINTAREL_EXPORT void to_json(platform::foundation::JSON& json, const SharedPrimedRecordList& notes);
QUINTAREL_EXPORT void from_json(const platform::foundation::JSON& json, SharedPrimedRecordList& notes);

}  // namespace quintarel
