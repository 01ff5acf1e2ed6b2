/*
 * Stacks a card's two finished parts.
 */
#include "Jorvale/HomeCard/MobileHomeCard.h"

namespace jorvale {

namespace declarative = platform::declarative;

declarative::Element homeCardLayout(declarative::Element header, declarative::Element body) {
    // Only the header is padded, so the body can reach the card's edges.
    return declarative::vstack({declarative::Alignment::leading, 0}, std::move(header).padding(16), std::move(body))
        .fixedSize(false, true);
}

}  // namespace jorvale
