#include "Quintarel/Classes/Presentation/LocalizedWithFormat.h"

#include "Platform/Foundation/Bundle.h"

namespace quintarel {

namespace {

std::string fillPlaceholders(const std::string& format, const std::vector<std::string>& arguments) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@') {
            if (next < arguments.size()) text += arguments[next];
            ++next;
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            text += '%';
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

}  // namespace

std::string localizedWithFormat(const std::string& key, const std::vector<std::string>& arguments) {
    using platform::foundation::Bundle;
    if (auto hostText = Bundle::main()->localizedString(key)) return fillPlaceholders(*hostText, arguments);
    auto ownText = Bundle::named("Quintarel")->localizedString(key);
    return fillPlaceholders(ownText.value_or(key), arguments);
}

}  // namespace quintarel
