// The body of a home card: its content's normal body in state none, else the empty-state view: a
// leading-aligned vertical stack (spacing 0) of the content's emptyStateMessage() as a verbatim text
// (16-point regular, gray9, inset 0 top, 16 leading, 12 bottom, 16 trailing) when there is one, then the
// footer when there is one; the stack spans the full width offered with its content at the leading edge.
// A CardBody shows the state its content had when the CardBody was made.
//
// Thread safety: a value; bodies are built on the main thread.
#pragma once

#include "Jorvale/EmptyState/EmptyCardState.h"
#include "Jorvale/Export.h"
#include "Jorvale/HomeCard/CardBodyDisplayable.h"
#include "Platform/Declarative/Component.h"

#include <string>
#include <utility>

namespace jorvale {

// What a CardBody shows for `content` in `state`.
JORVALE_EXPORT platform::declarative::Element cardBodyContent(const CardBodyDisplayable& content, EmptyCardState state);

template <CardContent Body>
class CardBody final : public platform::declarative::Component {
public:
    explicit CardBody(Body cardBody) : cardBody_(std::move(cardBody)), state_(cardBody_.state()) {}

    platform::declarative::Element body(platform::declarative::BuildContext&) const override {
        return cardBodyContent(cardBody_, state_);
    }
    std::string debugName() const override { return "CardBody"; }

private:
    Body cardBody_;
    EmptyCardState state_;
};

}  // namespace jorvale
