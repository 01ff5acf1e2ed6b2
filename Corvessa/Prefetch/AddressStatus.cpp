#include "Corvessa/Prefetch/AddressStatus.h"

#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::JSON;

std::string rawValue(AddressStatusState state) {
    return state == AddressStatusState::completed ? "completed" : "rejected";
}

std::string AddressStatus::description() const {
    std::string text = rawValue(state) + "-" + address.type;
    if (reasons && !reasons->empty()) {
        text += "-[";
        for (std::size_t i = 0; i < reasons->size(); ++i) text += (i ? "," : "") + (*reasons)[i];
        text += "]";
    }
    return text;
}

void to_json(JSON& json, const AddressStatus& status) {
    json = JSON{{"state", rawValue(status.state)}, {"address", status.address}};
    platform::foundation::encodeOptional(json, "reasons", status.reasons);
}

void from_json(const JSON& json, AddressStatus& status) {
    const auto& state = json.at("state");
    const auto text = state.get<std::string>();
    if (text == "completed") {
        status.state = AddressStatusState::completed;
    } else if (text == "rejected") {
        status.state = AddressStatusState::rejected;
    } else {
        throw JSON::other_error::create(501, "unknown address state " + text, &state);
    }
    status.address = json.at("address").get<PageRef>();
    status.reasons = platform::foundation::decodeOptional<std::vector<std::string>>(json, "reasons");
}

}  // namespace corvessa
