/*
 * Turns bytes into hexadecimal digits through a lookup table, and single digits back into numbers.
 */
#include "Platform/Foundation/Hex.h"

namespace platform::foundation {

std::string hexEncoded(std::string_view bytes, HexLetters letters) {
    static constexpr char kLower[] = "0123456789abcdef";
    static constexpr char kUpper[] = "0123456789ABCDEF";
    const char* digits = letters == HexLetters::lower ? kLower : kUpper;
    std::string text;
    text.reserve(bytes.size() * 2);
    // Unsigned, because a negative char would shift to a negative index; 0xAB gives 10 and 11.
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace platform::foundation
