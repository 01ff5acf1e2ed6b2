/*
 * Converts the connection status to its text and back. Both directions must use the same two
 * spellings, or a written status cannot be read again.
 */
#include "Quintarel/Classes/Presentation/Download/QuintarelStatus.h"

namespace quintarel {

std::string_view rawValue(QuintarelStatus status) {
    return status == QuintarelStatus::online ? "online" : "offline";
}

std::optional<QuintarelStatus> quintarelStatusFromRawValue(std::string_view rawValue) {
    if (rawValue == "online") return QuintarelStatus::online;
    if (rawValue == "offline") return QuintarelStatus::offline;
    return std::nullopt;
}

}  // namespace quintarel
