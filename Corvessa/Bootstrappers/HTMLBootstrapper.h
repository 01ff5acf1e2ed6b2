// Builds the web view's page from the cached pieces of the application: HostEnvironment::bootstrap drives
// it once for HostEnvironment::webView(), then `generatedHTML()` gives the page text.
//
// The page is an opening comment with the application version, the static-resource script, the offline-
// image script, title and viewport, the manifest's meta tags (or the standard Content-Security-Policy
// tag when it has none), a style element per css resource, the body's root element, then a script
// element per js resource followed by one per module definition (each carrying the nonce, when there
// is one). With the proxy on, the page holds "__StaticResourceProxyPort__" for the owner to replace.
//
// Values cannot end what holds them: "</script" and "</style" in code are written "<\/...", attribute
// values escape `&` and `"`, and the version's ">" is written "&gt;". Values without those characters
// appear exactly as given.
//
// Thread safety: one instance serves one walk on one thread; the providers are called on that thread.
#pragma once

#include "Corvessa/Bootstrap/HostEnvironmentBootstrapper.h"
#include "Corvessa/Bootstrappers/BootstrapProviders.h"
#include "Corvessa/Export.h"
#include "Corvessa/Module/ModuleDefinition.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT HTMLBootstrapper : public HostEnvironmentBootstrapper {
public:
    // How the page rewrites image sources that begin with "https://" to the "nativeimage" scheme:
    // not at all; after the load event and on every later change of the body or of a shadow root made
    // from then on; or whenever a source is assigned.
    enum class OfflineImageMode { none, domWatcher, imagePrototypeHook };

    HTMLBootstrapper(std::string appVersion, std::optional<std::string> nonce, ResourceProvider resourceProvider,
                     ModuleProvider moduleProvider, OfflineImageMode offlineImageMode, bool disableStaticResourceCache,
                     bool useStaticResourceProxy);
    HTMLBootstrapper(const HTMLBootstrapper&) = delete;
    HTMLBootstrapper& operator=(const HTMLBootstrapper&) = delete;

    // The policy tag written when the manifest has no meta tags.
    static const std::string& standardCSPMetaTag();

    // The page text built from the current state; reading it changes nothing.
    std::string generatedHTML() const;

    // The port's placeholder "__StaticResourceProxyPort__" in the page.
    static constexpr const char* kProxyPortPlaceholder = "__StaticResourceProxyPort__";
    // `html` with every occurrence of the placeholder replaced by the decimal `port`.
    static std::string replaceProxyPlaceholder(std::string html, int port);

    // Does nothing.
    void applyBaseURL(const std::string& url) override;
    // Does nothing.
    void applyRootComponent(const std::string& specifier) override;
    // A css text becomes a style element, a js text a script element. Throws
    // BootstrapError::resourceMissing(source) when the provider has no text.
    void applyResource(const ResourceMetadata& resource) override;
    // Unless the specifier was loaded already (then the provider is not asked), takes the provider's
    // definitions from the last to the first and notes each whose specifier is new. Throws
    // BootstrapError::moduleMissing(specifier) when the provider has none: a page without the modules
    // its manifest names would show nothing and say nothing.
    void loadModule(const ModuleReference& reference) override;
    // A script element for each noted definition, in the order noted.
    void applyModule() override;
    // A meta element with `http-equiv` (else `name`) and the overridden content; a tag with neither
    // is left out.
    void applyMetaTag(const MetaTag& tag) override;

private:
    std::string scriptElement(const std::string& code) const;
    std::string staticResourceScript() const;

    std::string appVersion_;
    std::optional<std::string> nonce_;
    ResourceProvider resourceProvider_;
    ModuleProvider moduleProvider_;
    std::vector<std::string> styleElements_;
    std::vector<std::string> scriptElements_;
    std::unordered_set<std::string> loadedModuleSpecifiers_;
    std::vector<ModuleDefinition> loadedModules_;
    std::vector<std::string> metaTags_;
    OfflineImageMode offlineImageMode_;
    bool disableStaticResourceCache_;
    bool useStaticResourceProxy_;
};

}  // namespace corvessa
