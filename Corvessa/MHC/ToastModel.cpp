/*
 * Converts toasts to and from JSON through to_json and from_json overloads that nlohmann finds by
 * argument-dependent lookup. Both directions take a variant's text from rawValue, so they cannot
 * disagree on spelling. Decoding fills the target member by member, so a throw part way leaves it
 * partly changed.
 */
#include "Corvessa/MHC/ToastModel.h"

#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::JSON;

std::string rawValue(ToastVariant variant) {
    switch (variant) {
        case ToastVariant::info: return "info";
        case ToastVariant::success: return "success";
        case ToastVariant::warning: return "warning";
        case ToastVariant::error: return "error";
    }
    // Reached only by a value cast from outside the enumerators; such a toast is coded as "info".
    return "info";
}

namespace {

// Compares the text with each candidate's rawValue, so "warning" matches on the third try and
// "Warning" throws. A new variant must be added to this list as well as to the switch above, or it
// would encode but not decode.
ToastVariant toastVariantFromRawValue(const JSON& json) {
    const auto text = json.get<std::string>();
    for (auto variant : {ToastVariant::info, ToastVariant::success, ToastVariant::warning, ToastVariant::error}) {
        if (rawValue(variant) == text) return variant;
    }
    throw JSON::other_error::create(501, "unknown toast variant " + text, &json);
}

}  // namespace

void to_json(JSON& json, const ToastMessageData& data) {
    json = JSON::object();
    platform::foundation::encodeOptional(json, "url", data.url);
    json["label"] = data.label;
}

void from_json(const JSON& json, ToastMessageData& data) {
    data.url = platform::foundation::decodeOptional<std::string>(json, "url");
    data.label = json.at("label").get<std::string>();
}

void to_json(JSON& json, const ToastModel& toast) {
    json = JSON{{"title", toast.title}, {"message", toast.message}};
    platform::foundation::encodeOptional(json, "messageData", toast.messageData);
    json["variant"] = rawValue(toast.variant);
    json["mode"] = toast.mode;
}

void from_json(const JSON& json, ToastModel& toast) {
    toast.title = json.at("title").get<std::string>();
    toast.message = json.at("message").get<std::string>();
    toast.messageData = platform::foundation::decodeOptional<std::vector<ToastMessageData>>(json, "messageData");
    toast.variant = toastVariantFromRawValue(json.at("variant"));
    toast.mode = json.at("mode").get<std::string>();
}

}  // namespace corvessa
