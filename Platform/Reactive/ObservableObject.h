// The base of objects whose state others observe, typically view models with Published fields.
//
// objectWillChange() fires before every change of the object: each write of a Published field
// announces itself there first, even when the new value equals the old one, so observers can mark the
// object dirty and read the new state later.
//
// Thread safety: announcements may come from any thread and reach observers on that thread. View
// models write their fields on the main queue.
#pragma once

#include "Platform/Reactive/Export.h"
#include "Platform/Reactive/PassthroughSubject.h"
#include "Platform/Reactive/Publisher.h"

#include <variant>

namespace platform::reactive {

class PLATFORM_REACTIVE_EXPORT ObservableObject {
public:
    ObservableObject();
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;
    virtual ~ObservableObject();

    // Sends an empty event before each change.
    Publisher<std::monostate> objectWillChange() const;

    // Announces a change that is about to happen. Published fields call it; a subclass calls it before
    // changing state that is not held in a Published field.
    void sendObjectWillChange();

private:
    PassthroughSubject<std::monostate> willChange_;
};

}  // namespace platform::reactive
