// What prepares one host of the web application (the page of the web view, or one worker's JavaScript
// context) from the pieces of the manifest. HostEnvironment::bootstrap calls the six operations in the
// order of its walk; the page bootstrapper writes each piece into the page, the script bootstrapper
// evaluates it in the worker's context.
//
// Thread safety: a bootstrapper serves one walk on one thread.
#pragma once

#include "Corvessa/Bootstrap/MetaTag.h"
#include "Corvessa/Bootstrap/ModuleReference.h"
#include "Corvessa/Bootstrap/ResourceMetadata.h"
#include "Corvessa/Export.h"

#include <string>

namespace corvessa {

class CORVESSA_EXPORT HostEnvironmentBootstrapper {
public:
    virtual ~HostEnvironmentBootstrapper() = default;

    // The server base URL as absolute text. May throw.
    virtual void applyBaseURL(const std::string& url) = 0;
    // The specifier of the worker's own root module. May throw.
    virtual void applyRootComponent(const std::string& specifier) = 0;
    // One static script or style sheet of the manifest. Throws BootstrapError::resourceMissing when its
    // text is not cached.
    virtual void applyResource(const ResourceMetadata& resource) = 0;
    // Notes the module and its cached dependencies for applyModule(). Does not fail.
    virtual void loadModule(const ModuleReference& reference) = 0;
    // Applies the code of every module noted so far. May throw.
    virtual void applyModule() = 0;
    // One meta tag of the manifest. Does not fail.
    virtual void applyMetaTag(const MetaTag& tag) = 0;
};

}  // namespace corvessa
