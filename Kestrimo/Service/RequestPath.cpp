/*
 * Escapes text byte by byte, so a multi-byte UTF-8 character becomes several escapes.
 */
#include "Kestrimo/Service/RequestPath.h"

namespace kestrimo {

std::string encodedPathSegment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char character : text) {
        // A plain char may be signed; shifting a negative value would index outside kHex.
        const auto byte = static_cast<unsigned char>(character);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            encoded.push_back(character);
        } else {
            encoded.push_back('%');
            // High half first: "/" is 0x2F, giving 2 and 15, hence "%2F".
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

}  // namespace kestrimo
