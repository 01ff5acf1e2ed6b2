/*
 * Checks how addresses are built and taken apart: a manifest's "mapping" URI resolved against a
 * base URL, an endpoint's query string and locale segment, and the manifest URL a VWRConfiguration
 * derives from base, version and app name. The larger tests loop over tables of inputs and
 * expected strings, with an empty optional standing for "no endpoint". Each test builds its own
 * values, so order does not matter. Expected URLs are compared as whole strings, so a change in
 * escaping or slashes shows up here.
 */
#include "Corvessa/Bootstrap/Manifest.h"
#include "Corvessa/Bootstrap/VWRConfiguration.h"
#include "Corvessa/Bootstrap/VWRConfigurationError.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

using platform::foundation::URL;

using testing::url;

Manifest manifestWithMapping(std::optional<std::string> mapping) {
    Manifest m;
    // An absent mapping leaves the key out entirely, which keeps that case distinct from a mapping
    // that is present but empty.
    if (mapping) m.endpoints.uris["mapping"] = *mapping;
    m.endpoints.uris["other"] = "/x";
    return m;
}

TEST(EndpointTest, MappingEndpointResolution) {
    const URL base = url("https://h.example/base/");
    struct Case {
        std::optional<std::string> mapping;
        bool bundling;
        std::optional<std::string> expected;
    };
    // A rooted path replaces the base's path, a relative one lands under "/base/", and an absolute
    // URL ignores the base. With bundling, the "bi/3_.../" part goes in front of each "mp/"
    // segment, so "/a/mp/b/mp/" gains it twice, while "/vwr/map/" has no such segment and stays as
    // it is.
    const std::vector<Case> cases = {
        {std::nullopt, false, std::nullopt},
        {"", false, std::nullopt},
        {"/vwr/mp/l/en_US/", false, "https://h.example/vwr/mp/l/en_US/"},
        {"rel/mp/", false, "https://h.example/base/rel/mp/"},
        {"https://cdn.example/mp/", false, "https://cdn.example/mp/"},
        {"/a/mp/b/mp/", true,
         "https://h.example/a/bi/3_A,B,O,S,EG,JLMT,C,D,F,H,I,K,N,P,Q,R/mp/b/bi/3_A,B,O,S,EG,JLMT,C,D,F,H,I,K,N,P,Q,R/"
         "mp/"},
        {"/vwr/map/", true, "https://h.example/vwr/map/"},
        {"bad url", false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto endpoint = manifestWithMapping(c.mapping).mappingEndpoint(base, c.bundling);
        // Presence has to match before the URLs are compared, because the expected value is
        // dereferenced whenever an endpoint came back.
        ASSERT_EQ(endpoint.has_value(), c.expected.has_value()) << c.mapping.value_or("(none)");
        if (endpoint) {
            EXPECT_EQ(endpoint->url().absoluteString(), *c.expected);
        }
    }
    EXPECT_FALSE(Manifest{}.mappingEndpoint(base, false));
}

TEST(EndpointTest, QueryStringSortsModifiersAndWritesThemAsTheyStand) {
    EXPECT_EQ(Endpoint(url("https://h/m"), std::nullopt).queryString(), "");
    EXPECT_EQ(Endpoint(url("https://h/m"), Endpoint::Modifiers{}).queryString(), "");
    EXPECT_EQ(Endpoint(url("https://h/m"), Endpoint::Modifiers{{"b", "2"}, {"a", "1"}}).queryString(), "?a=1&b=2");
    // The space and the ampersand come out unescaped, so a caller must pass values that are
    // already encoded.
    EXPECT_EQ(Endpoint(url("https://h/m"), Endpoint::Modifiers{{"k", "x y&z"}}).queryString(), "?k=x y&z");
}

TEST(EndpointTest, LocaleAndLocalization) {
    EXPECT_EQ(Endpoint(url("https://h/vwr/l/en_US/mp/"), std::nullopt).locale(), "en-us");
    // An empty segment after "/l/" counts as no locale; in the next case the first of two locale
    // segments wins.
    EXPECT_FALSE(Endpoint(url("https://h/vwr/l//mp/"), std::nullopt).locale());
    EXPECT_EQ(Endpoint(url("https://h/l/de/x/l/fr/"), std::nullopt).locale(), "de");
    EXPECT_FALSE(Endpoint(url("https://h/vwr/mp/"), std::nullopt).locale());

    Endpoint english(url("https://h/vwr/l/en-us/mp/"), Endpoint::Modifiers{{"a", "1"}});
    auto french = english.localizeTo(Locale("fr_FR"));
    ASSERT_TRUE(french);
    EXPECT_EQ(french->url().absoluteString(), "https://h/vwr/l/fr-fr/mp/");
    EXPECT_EQ(french->modifiers(), english.modifiers());
    EXPECT_EQ(french->locale(), "fr-fr");

    Endpoint plain(url("https://h/vwr/mp/"), std::nullopt);
    // Without a locale segment there is nothing to replace, so the result equals the original; a
    // malformed locale gives no endpoint at all.
    EXPECT_EQ(plain.localizeTo(Locale("fr_FR")), plain);
    EXPECT_FALSE(english.localizeTo(Locale("bad locale")));
    EXPECT_EQ(Endpoint(url("https://h/m"), std::nullopt), Endpoint(url("https://h/m"), std::nullopt));
    // Missing modifiers and an empty set differ in equality even though both render an empty query
    // string.
    EXPECT_FALSE(Endpoint(url("https://h/m"), std::nullopt) == Endpoint(url("https://h/m"), Endpoint::Modifiers{}));
}

TEST(VWRConfigurationTest, ManifestEndpointForABaseURL) {
    const std::string path = "vwr/v58.0/application/amd/0/e/native/ai/";
    struct Case {
        std::string base;
        std::string appName;
        std::string expected;
    };
    // Standard relative resolution applies: "/a/b" without a trailing slash loses "b", and the
    // base's query and fragment are dropped. The app name is encoded as one segment, so its slash
    // becomes %2F.
    const std::vector<Case> cases = {
        {"https://h.example/", "velmoramobileruntime/app", "https://h.example/" + path + "velmoramobileruntime%2Fapp"},
        {"https://h.example/a/b/", "n", "https://h.example/a/b/" + path + "n"},
        {"https://h.example/a/b", "n", "https://h.example/a/" + path + "n"},
        {"https://h.example", "n", "https://h.example/" + path + "n"},
        {"https://h.example/x/?q=1#f", "n", "https://h.example/x/" + path + "n"},
        {"https://h.example/", "a b?c#d%e", "https://h.example/" + path + "a%20b%3Fc%23d%25e"},
        {"https://h.example/", "ok:-._~9Z", "https://h.example/" + path + "ok:-._~9Z"},
        {"https://h.example/", "caf\u00E9", "https://h.example/" + path + "caf%C3%A9"},
    };
    for (const auto& c : cases) {
        VWRConfiguration configuration(url(c.base), ServerAPIVersion::v58, c.appName);
        EXPECT_EQ(configuration.endpointURL().absoluteString(), c.expected) << c.base << " " << c.appName;
    }
    VWRConfiguration configuration(url("https://h.example/"), ServerAPIVersion::v60, "n");
    EXPECT_EQ(configuration.format(), "amd");
    EXPECT_EQ(configuration.compat(), "0");
    EXPECT_EQ(configuration.resolvedEnvironment(), "native");
    EXPECT_EQ(configuration.endpointURL().absoluteString(),
              "https://h.example/vwr/v60.0/application/amd/0/e/native/ai/n");
}

TEST(VWRConfigurationTest, AnInvalidNameFails) {
    // The byte 0xFF cannot occur in UTF-8, so this name has no valid encoding. The constructor
    // accepts it, and the error appears once the URL is requested.
    VWRConfiguration configuration(url("https://h.example/"), ServerAPIVersion::v58, "bad\xFF");
    try {
        configuration.endpointURL();
        // Without this line the test would pass silently if nothing were thrown.
        FAIL() << "an invalid name was encoded";
    } catch (const VWRConfigurationError& error) {
        EXPECT_EQ(error.code(), VWRConfigurationError::Code::invalidAppName);
    }
}

TEST(ServerAPIVersionTest, RawValuesAndOrder) {
    EXPECT_EQ(serverAPIVersionFromRawValue("v58.0"), ServerAPIVersion::v58);
    // Only the exact spelling is parsed: a missing ".0" or a capital V gives no version.
    EXPECT_FALSE(serverAPIVersionFromRawValue("v58"));
    EXPECT_FALSE(serverAPIVersionFromRawValue("V58.0"));
    EXPECT_TRUE(ServerAPIVersion::v57 < ServerAPIVersion::v60);
    EXPECT_TRUE(ServerAPIVersion::v59 <= ServerAPIVersion::v59);
    EXPECT_TRUE(ServerAPIVersion::v59 >= ServerAPIVersion::v58);
    EXPECT_FALSE(ServerAPIVersion::v58 > ServerAPIVersion::v58);
}

}  // namespace
}  // namespace corvessa
