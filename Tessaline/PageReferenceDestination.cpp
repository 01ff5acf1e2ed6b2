/*
 * Copies the whole destination, page reference included, into a new shared const object.
 */
#include "Tessaline/PageReferenceDestination.h"

namespace tessaline {

std::shared_ptr<const Destination> PageReferenceDestination::clone() const {
    return std::make_shared<const PageReferenceDestination>(*this);
}

}  // namespace tessaline
