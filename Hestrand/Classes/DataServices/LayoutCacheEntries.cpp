/*
 * Joins names with the separator only between neighbours, so an empty list gives an empty string.
 */
#include "Hestrand/Classes/DataServices/LayoutCacheEntries.h"

namespace hestrand {

std::string joinNames(const std::vector<std::string>& names, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? separator : "") + names[i];
    return text;
}

}  // namespace hestrand
