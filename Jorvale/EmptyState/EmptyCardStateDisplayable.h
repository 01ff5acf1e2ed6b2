// What a card's content reports for its empty states: its state and a message per state. The default
// unconfigured message formats the main bundle's "CARD_UNCONFIGURED_MESSAGE" (English default "No %1$@
// selected yet. To add one, tap the pencil.") with the unconfigured type; the format is read once per
// process. emptyStateMessage() picks the message of the current state and never falls back to another.
//
// Thread safety: the members change no threads; the one-time read of the format is safe under concurrent
// first use.
#pragma once

#include "Jorvale/EmptyState/EmptyCardState.h"
#include "Jorvale/Export.h"

#include <optional>
#include <string>

namespace jorvale {

class JORVALE_EXPORT EmptyCardStateDisplayable {
public:
    virtual ~EmptyCardStateDisplayable() = default;

    virtual std::optional<std::string> errorMessage() const = 0;
    virtual std::optional<std::string> emptyMessage() const = 0;
    // The kind of item the card shows, for the default unconfigured message.
    virtual std::optional<std::string> unconfiguredType() const = 0;
    // By default the localised format with unconfiguredType() in its placeholder; none without a type.
    virtual std::optional<std::string> unconfiguredMessage() const;
    virtual EmptyCardState state() const = 0;

    // empty: emptyMessage(); error: errorMessage(); unconfigured: unconfiguredMessage(); none: none.
    std::optional<std::string> emptyStateMessage() const;
};

}  // namespace jorvale
