// The application manifest: everything the device needs to boot the web application (its version, the
// page's resources, the server endpoints, the bootstrap, preload and worker modules, meta tags, nonce).
//
// Coded as {"applicationVersion", "resources", "endpoints", "bootstrapModule", "preloadModules",
// "workers", "meta", "nonce"}; the last two are optional and left out when absent. Decoding is strict: a
// missing or null required member, a member of the wrong kind or an unknown enumeration value fails the
// whole document; unknown members are ignored. `==` is strict value equality; the update check uses the
// looser `isEqualWithLogging`.
//
// Thread safety: a plain value.
#pragma once

#include "Corvessa/Bootstrap/Endpoint.h"
#include "Corvessa/Bootstrap/EndpointConfiguration.h"
#include "Corvessa/Bootstrap/MetaTag.h"
#include "Corvessa/Bootstrap/ModuleReference.h"
#include "Corvessa/Bootstrap/ResourceMetadata.h"
#include "Corvessa/Export.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Platform/Foundation/URL.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvessa {

struct CORVESSA_EXPORT Manifest {
    std::string applicationVersion;
    std::vector<ResourceMetadata> resources;
    EndpointConfiguration endpoints;
    ModuleReference bootstrapModule;
    std::vector<ModuleReference> preloadModules;
    // Worker name to the worker's own module.
    std::map<std::string, ModuleReference> workers;
    std::optional<std::vector<MetaTag>> meta;
    std::optional<std::string> nonce;

    bool operator==(const Manifest&) const = default;

    // The preload modules in order, then the bootstrap module, then every worker's module; nothing is
    // removed, so a module listed twice occurs twice.
    std::vector<ModuleReference> requiredBootstrapModules() const;

    // The "mapping" endpoint URI resolved against `baseURL`; with `useBundling` every "/mp/" in it becomes
    // "/bi/3_A,B,O,S,EG,JLMT,C,D,F,H,I,K,N,P,Q,R/mp/" first. Nothing when there is no such URI or it does
    // not resolve.
    std::optional<Endpoint> mappingEndpoint(const platform::foundation::URL& baseURL, bool useBundling) const;

    // The meta tags with every occurrence of the nonce taken out of their contents (unchanged without a
    // nonce; absent stays absent).
    std::optional<std::vector<MetaTag>> sanitizedMeta() const;

    // Whether `newManifest` leaves the application unchanged compared with `oldManifest`: the order and
    // repetition of resources and preload modules, the nonce and nonces inside meta contents are
    // ignored. Every difference is logged (info, bootstrap) section by section.
    static bool isEqualWithLogging(const Manifest& oldManifest, const Manifest& newManifest);
};

CORVESSA_EXPORT void to_json(platform::foundation::JSON& json, const Manifest& manifest);
// The same members in the order written above.
CORVESSA_EXPORT void to_json(platform::foundation::OrderedJSON& json, const Manifest& manifest);
// Throws nlohmann::json::exception (see the header comment).
CORVESSA_EXPORT void from_json(const platform::foundation::JSON& json, Manifest& manifest);

}  // namespace corvessa
