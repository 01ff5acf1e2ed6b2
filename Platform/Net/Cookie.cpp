/*
 * Tests cookie text character by character.
 */
#include "Platform/Net/Cookie.h"

#include <algorithm>

namespace platform::net {

namespace {

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and count as
// a control character.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

bool isValidCookieName(std::string_view name) {
    return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
        return isControl(c) || c == ';' || c == '=' || c == ' ' || c == ',';
    });
}

bool isValidCookieValue(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return isControl(c) || c == ';'; });
}

}  // namespace platform::net
