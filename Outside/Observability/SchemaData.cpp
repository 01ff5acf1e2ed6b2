/*
 * Converts protocol buffer messages to self-describing JSON objects and back, using the type name
 * stored in the object to find the message class again. Reading works only for types whose
 * generated code is linked into the program, since the lookup goes through the generated pool.
 */
#include "Outside/Observability/SchemaData.h"

#include "Platform/Foundation/JSON.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

namespace outside::observability {

using platform::foundation::JSON;

namespace {
constexpr const char* kTypeKey = "@type";
}

JSON schemaDataJSON(const google::protobuf::Message& message) {
    google::protobuf::util::JsonPrintOptions options;
    options.always_print_primitive_fields = true;
    std::string text;
    JSON value = JSON::object();
    if (google::protobuf::util::MessageToJsonString(message, &text, options).ok()) {
        if (auto fields = platform::foundation::parseJSON(text); fields && fields->is_object()) value = *fields;
    }
    // Written after the fields because the assignment above replaces the whole object. If the
    // conversion fails, the object still carries the type name alone.
    value[kTypeKey] = message.GetDescriptor()->full_name();
    return value;
}

std::unique_ptr<google::protobuf::Message> messageFromSchemaData(const JSON& value) {
    if (!value.is_object()) return nullptr;
    auto type = platform::foundation::stringMember(value, kTypeKey);
    if (!type) return nullptr;
    const auto* descriptor = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(*type);
    if (!descriptor) return nullptr;
    const auto* prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor);
    if (!prototype) return nullptr;
    std::unique_ptr<google::protobuf::Message> message(prototype->New());
    JSON fields = value;
    // The parser rejects unknown fields by default, so the type key has to go from the copy before
    // parsing.
    fields.erase(kTypeKey);
    if (!google::protobuf::util::JsonStringToMessage(platform::foundation::toJSONString(fields), message.get()).ok()) {
        return nullptr;
    }
    return message;
}

}  // namespace outside::observability
