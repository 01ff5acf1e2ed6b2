/*
 * Walks the bytes one code point at a time: the lead byte gives the length, the following bytes
 * add six bits each, and the finished value is range-checked. Empty input is valid.
 */
#include "Corvessa/Module/TextValidation.h"

namespace corvessa {

bool isValidUTF8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead >> 5) == 0x6) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead >> 4) == 0xE) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead >> 3) == 0x1E) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // Must come before the loop below, which would otherwise read past the end of a truncated
        // sequence.
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next >> 6) != 0x2) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Smallest code point allowed for each length, indexed by length: the bytes C0 80 decode
        // to 0, below 0x80, and are refused as overlong.
        static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kMinimum[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace corvessa
