/*
 * Builds a GVariant dictionary from a JSON object by mutual recursion: dictionaryVariant walks the
 * members and valueVariant converts each one, calling back for nested objects. An unsupported
 * value at any depth throws, and the exception passes through each open builder on its way out.
 */
#include "Platform/Web/Internal/JSONVariant.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Web/WebViewError.h"

namespace platform::web::internal {

using foundation::JSON;

namespace {

GVariant* dictionaryVariant(const JSON& object);

GVariant* valueVariant(const JSON& value) {
    switch (value.type()) {
        case JSON::value_t::string: return g_variant_new_string(value.get_ref<const std::string&>().c_str());
        // The JSON library parses 5 as unsigned and -5 as signed, so they arrive as uint64 and
        // int64.
        case JSON::value_t::number_integer: return g_variant_new_int64(value.get<std::int64_t>());
        case JSON::value_t::number_unsigned: return g_variant_new_uint64(value.get<std::uint64_t>());
        case JSON::value_t::number_float: return g_variant_new_double(value.get<double>());
        case JSON::value_t::object: return dictionaryVariant(value);
        default: throw WebViewError("an argument of a script function cannot be " + std::string(value.type_name()));
    }
}

GVariant* dictionaryVariant(const JSON& object) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    try {
        for (const auto& [name, value] : object.items()) {
            // The builder takes over the floating value, so nothing is released here.
            g_variant_builder_add(&builder, "{sv}", name.c_str(), valueVariant(value));
        }
    } catch (...) {
        // Frees the members added so far; without it a bad later member would leak them.
        g_variant_builder_clear(&builder);
        throw;
    }
    return g_variant_builder_end(&builder);
}

}  // namespace

GVariant* argumentsVariant(const JSON& arguments) {
    if (!arguments.is_object()) throw WebViewError("the arguments of a script function must be an object");
    return dictionaryVariant(arguments);
}

}  // namespace platform::web::internal
