// Providers and manifests shared by the page and worker bootstrapper tests: a resource cache and a module
// cache held in maps, the module cache counting what it is asked.
#pragma once

#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Bootstrappers/BootstrapProviders.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvessa::testing {

inline ModuleReference moduleReference(const std::string& specifier) {
    return {ModuleReference::ImportType::staticImport, specifier, "1"};
}

inline ModuleDefinition moduleDefinition(const std::string& specifier, const std::string& code) {
    ModuleDefinition definition;
    definition.specifier = specifier;
    definition.version = "1";
    definition.code = code;
    return definition;
}

inline ResourceMetadata jsResource(const std::string& source) { return {ResourceMetadata::ResourceType::js, source}; }
inline ResourceMetadata cssResource(const std::string& source) { return {ResourceMetadata::ResourceType::css, source}; }

// A manifest with the given pieces and nothing else.
inline Manifest bootstrapManifest(std::vector<ResourceMetadata> resources, std::string bootstrapModule,
                                  std::vector<std::string> preloadModules = {}) {
    Manifest manifest;
    manifest.applicationVersion = "1.0.0";
    manifest.resources = std::move(resources);
    manifest.bootstrapModule = moduleReference(bootstrapModule);
    for (const auto& specifier : preloadModules) manifest.preloadModules.push_back(moduleReference(specifier));
    return manifest;
}

struct BootstrapCaches {
    std::map<std::string, std::string> resources;                  // source to text
    std::map<std::string, std::vector<ModuleDefinition>> modules;  // specifier to the provider's list
    std::shared_ptr<std::vector<std::string>> askedModules = std::make_shared<std::vector<std::string>>();

    ResourceProvider resourceProvider() const {
        return [resources = resources](const ResourceMetadata& resource) -> std::optional<std::string> {
            auto found = resources.find(resource.source);
            if (found == resources.end()) return std::nullopt;
            return found->second;
        };
    }
    ModuleProvider moduleProvider() const {
        return [modules = modules, asked = askedModules](const ModuleReference& reference) {
            asked->push_back(reference.specifier);
            auto found = modules.find(reference.specifier);
            return found == modules.end() ? std::vector<ModuleDefinition>{} : found->second;
        };
    }
};

}  // namespace corvessa::testing
