#include "Corvessa/Module/SpecifierEncoding.h"

namespace corvessa {

std::string encodeModuleSpecifier(std::string_view specifier) {
    static constexpr std::string_view kAllowed = "!$&'()*+,-.:;=[]_~";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(specifier.size());
    for (char c : specifier) {
        auto byte = static_cast<unsigned char>(c);
        bool alphanumeric = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
        if (alphanumeric || kAllowed.find(c) != std::string_view::npos) {
            result.push_back(c);
        } else {
            result.push_back('%');
            result.push_back(kHex[byte >> 4]);
            result.push_back(kHex[byte & 0x0F]);
        }
    }
    return result;
}

}  // namespace corvessa
