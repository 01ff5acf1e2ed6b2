/*
 * Codes a bundle as an object with a "modules" list whose elements use ModuleDefinition's own
 * conversion; the target is assigned only after the whole list has decoded.
 */
#include "Corvessa/Module/BundledModules.h"

#include "Platform/Foundation/JSON.h"

namespace corvessa {

using platform::foundation::JSON;

void to_json(JSON& json, const BundledModules& bundle) { json = JSON{{"modules", bundle.modules}}; }

void from_json(const JSON& json, BundledModules& bundle) {
    const JSON& modules = json.at("modules");
    if (!modules.is_array()) throw JSON::type_error::create(302, "modules is not an array", &json);
    bundle.modules = modules.get<std::vector<ModuleDefinition>>();
}

}  // namespace corvessa
