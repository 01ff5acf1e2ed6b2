#include "Corvessa/Bootstrap/VWRConfiguration.h"

#include "Corvessa/Bootstrap/VWRConfigurationError.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace corvessa {

using platform::foundation::URL;

namespace {

bool isValidUTF8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Percent-encodes every byte outside the URL-host-allowed set.
std::string hostAllowedEncoded(std::string_view text) {
    static constexpr std::string_view kAllowed = "!$&'()*+,-.:;=[]_~";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        bool asciiAlphanumeric = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        if (asciiAlphanumeric || kAllowed.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

}  // namespace

std::string VWRConfigurationError::description() const {
    return code_ == Code::invalidAppName ? "invalidAppName" : "unableToBuildURL";
}

VWRConfiguration::VWRConfiguration(URL baseURL, ServerAPIVersion apiVersion, std::string appName)
    : baseURL_(std::move(baseURL)), apiVersion_(apiVersion), appName_(std::move(appName)) {}

URL VWRConfiguration::endpointURL() const {
    if (!isValidUTF8(appName_)) throw VWRConfigurationError(VWRConfigurationError::Code::invalidAppName);
    std::string reference = "vwr/" + rawValue(apiVersion_) + "/application/" + format_ + "/" + compat_ + "/e/" +
                            resolvedEnvironment_ + "/ai/" + hostAllowedEncoded(appName_);
    auto url = URL::fromString(reference, baseURL_);
    if (!url) throw VWRConfigurationError(VWRConfigurationError::Code::unableToBuildURL);
    return *url;
}

}  // namespace corvessa
