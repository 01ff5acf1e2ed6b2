/*
 * Builds and copies a named target with its parameters, and reads its redirection flags strictly
 * as Booleans.
 */
#include "Tessaline/Velmora.h"

#include "Platform/Foundation/JSON.h"

#include <utility>

namespace tessaline {

using platform::foundation::JSON;

namespace {

std::optional<bool> booleanParameter(const JSON& parameters, const char* key) {
    auto it = parameters.find(key);
    // A missing key and a value of another kind look the same to the caller, whose default then
    // applies.
    if (it == parameters.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

}  // namespace

Velmora::Velmora(std::string name, JSON parameters, std::optional<JSON> nativeParameters, std::optional<Org> org,
                 AnyDestination original)
    : name_(std::move(name)),
      parameters_(std::move(parameters)),
      nativeParameters_(std::move(nativeParameters)),
      org_(std::move(org)),
      original_(std::move(original)) {}

bool Velmora::isRedirection() const {
    // Only true ends the search: with "redirect" false and "isredirect" true the answer is true.
    if (booleanParameter(parameters_, "redirect").value_or(false)) return true;
    return booleanParameter(parameters_, "isredirect").value_or(false);
}

std::shared_ptr<const Destination> Velmora::clone() const { return std::make_shared<const Velmora>(*this); }

}  // namespace tessaline
