// What a home card's content gives the card: its empty states and messages (EmptyCardStateDisplayable),
// the body shown in state none and an optional footer shown under the empty-state message.
//
// Thread safety: values read while a card's body is built, on the main thread.
#pragma once

#include "Jorvale/EmptyState/EmptyCardStateDisplayable.h"
#include "Jorvale/Export.h"
#include "Platform/Declarative/Element.h"

#include <concepts>
#include <optional>

namespace jorvale {

class JORVALE_EXPORT CardBodyDisplayable : public EmptyCardStateDisplayable {
public:
    // The content shown in state none.
    virtual platform::declarative::Element normalBody() const = 0;
    // Shown under the empty-state message; none for no footer.
    virtual std::optional<platform::declarative::Element> footer() const = 0;
};

// A content the cards keep by value: a copyable CardBodyDisplayable.
template <class Body>
concept CardContent = std::derived_from<Body, CardBodyDisplayable> && std::copy_constructible<Body>;

}  // namespace jorvale
