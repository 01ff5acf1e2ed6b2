/*
 * Turns the boot configuration and a bundle's info dictionary into display texts. All the work
 * happens in the constructors: the shorter one supplies Corvessa's bundle and delegates to the
 * other, which fills the four strings through the helpers here. The strings are not tied to the
 * configuration afterwards, so a later change to it needs a new value.
 */
#include "Corvessa/Console/Views/SummaryViewModel.h"

#include "Corvessa/Console/Views/CorvessaBundle.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"

#include <vector>

namespace corvessa {

namespace {

std::string vsdkVersionOf(const platform::foundation::Bundle& bundle) {
    const auto version = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString");
    // The type check comes before get, which would throw on a value that is no string. "1.0.0"
    // gives "v1.0.0"; a number gives "v?".
    return version && version->is_string() ? "v" + version->get<std::string>() : "v?";
}

// "static resource (proxy+prefetch)" and its shorter forms, "static resource cache", or nothing.
std::string staticResourceEntry(const BootstrapConfiguration& configuration) {
    // A mode in use wins over disableStaticResourceCache, which counts only when both modes are
    // off. Prefetch alone gives "static resource (prefetch)"; neither mode with the cache disabled
    // gives an empty text, which the caller leaves out.
    std::string modes;
    if (configuration.shouldUseStaticResourceProxy()) modes = "proxy";
    if (configuration.shouldPrefetchStaticResources()) modes += modes.empty() ? "prefetch" : "+prefetch";
    if (!modes.empty()) return "static resource (" + modes + ")";
    return configuration.disableStaticResourceCache ? std::string() : "static resource cache";
}

// Several settings are stored as "disable" flags and are negated here, so a feature is listed
// while its flag is off.
std::string enabledFeaturesOf(const BootstrapConfiguration& configuration) {
    std::vector<std::string> features;
    if (configuration.useModuleBundling) features.emplace_back("module bundling");
    if (!configuration.disableOfflineImagesInWebView) features.emplace_back("webview offline image");
    if (!configuration.disableBinaryCache) features.emplace_back("binary cache");
    if (!configuration.shouldDisableImagePrefetch()) features.emplace_back("offline image prefetch");
    if (auto entry = staticResourceEntry(configuration); !entry.empty()) features.push_back(std::move(entry));
    std::string joined;
    // No entry is empty, so `joined` is empty just before the first one and no separator leads the
    // text.
    for (const auto& feature : features) joined += (joined.empty() ? "" : ", ") + feature;
    return joined;
}

}  // namespace

SummaryViewModel::SummaryViewModel(const platform::foundation::URL& endpointURL,
                                   const BootstrapConfiguration& configuration)
    : SummaryViewModel(endpointURL, configuration, *corvessaBundle()) {}

SummaryViewModel::SummaryViewModel(const platform::foundation::URL& endpointURL,
                                   const BootstrapConfiguration& configuration,
                                   const platform::foundation::Bundle& ownBundle)
    : url(endpointURL.absoluteString()),
      apiVersion(rawValue(configuration.vwrConfiguration.apiVersion())),
      vsdkVersion(vsdkVersionOf(ownBundle)),
      enabledFeatures(enabledFeaturesOf(configuration)) {}

}  // namespace corvessa
