// The title of a home card, shared between the card and whoever updates it. Observers are told before
// every write (equal values included); declarative cards that observe it redraw their headers.
//
// Thread safety: takes no lock; observers run on the writing thread, so a title that drives the user
// interface is written on the main thread.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"

#include <optional>
#include <string>

namespace jorvale {

class JORVALE_EXPORT CardTitle : public platform::reactive::ObservableObject {
public:
    explicit CardTitle(std::optional<std::string> initial);

    // None: the card has no title. title.publisher() is its publisher.
    platform::reactive::Published<std::optional<std::string>> title{*this, std::nullopt};
};

}  // namespace jorvale
