/*
 * Fills a new holder through the same set as later writes.
 */
#include "Jorvale/TitleHeader/CardTitle.h"

namespace jorvale {

CardTitle::CardTitle(std::optional<std::string> initial) { title.set(std::move(initial)); }

}  // namespace jorvale
