/*
 * Pins down the conventions that requests and their answers follow: which headers and cookies are
 * sent, how a redirect target and an expiry date are derived, how dates and byte counts are read
 * or written, and how URLs and locales are spelled. The tests call the functions directly on
 * hand-built URLs and responses, without a network or a fixture. Several are tables whose rows
 * print their input on failure. The only state that outlives a call is the process locale, which
 * one test changes and puts back.
 */
#include "Corvessa/Common/Locale.h"
#include "Corvessa/Common/URLResolution.h"
#include "Corvessa/Common/VSDKFormatters.h"
#include "Corvessa/Common/VSDKRequest.h"
#include "Corvessa/Tests/CorvessaTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>

namespace corvessa {
namespace {

using platform::foundation::Date;
using platform::foundation::HTTPURLResponse;
using platform::foundation::URL;
using platform::net::Cookie;

using testing::url;

// The default URL has a directory, a last segment and a query, so resolving a relative redirect
// shows which of these parts are dropped.
HTTPURLResponse response(int status, std::vector<std::pair<std::string, std::string>> headers,
                         const std::string& from = "https://h.example/a/b?x=1") {
    return HTTPURLResponse(url(from), status, std::move(headers));
}

TEST(VSDKRequestTest, HeadersAreTheVersionAndTheCookiesThatApply) {
    auto bare = makeVSDKRequest(url("https://h.example/m"), {});
    // With no cookies to send there is no Cookie header at all, not an empty one.
    ASSERT_EQ(bare.allHTTPHeaderFields().size(), 1u);
    EXPECT_EQ(bare.value("QVMZ-Velmora-SDK"), vsdkShortVersion());
    EXPECT_FALSE(vsdkShortVersion().empty());
    EXPECT_EQ(bare.httpMethod(), "GET");
    EXPECT_EQ(bare.timeoutInterval(), 60.0);

    // A domain applies if it equals the host or, with a leading dot, is a suffix of it, ignoring
    // case: ".EXAMPLE" covers h.example. ".ample" does not, because the match has to begin at a
    // dot in the host name.
    std::vector<Cookie> cookies = {
        {.name = "qvmz-stream", .value = "1", .domain = "h.example"},
        {.name = "trellis-stream", .value = "2", .domain = ".EXAMPLE"},
        {.name = "other-host", .value = "3", .domain = "evil.example"},
        {.name = "secure-only", .value = "4", .domain = "h.example", .secure = true},
        {.name = "suffix-trick", .value = "5", .domain = ".ample"},
    };
    auto request = makeVSDKRequest(url("https://h.example/m"), cookies);
    // Matching cookies are joined with "; " in the order they were given.
    EXPECT_EQ(request.value("Cookie"), "qvmz-stream=1; trellis-stream=2; secure-only=4");
    // Over plain http the cookie marked secure is left out.
    auto plain = makeVSDKRequest(url("http://h.example/m"), cookies);
    EXPECT_EQ(plain.value("Cookie"), "qvmz-stream=1; trellis-stream=2");
    auto elsewhere = makeVSDKRequest(url("https://cdn.other/m"), cookies);
    EXPECT_FALSE(elsewhere.value("Cookie"));
}

TEST(VSDKRequestTest, RedirectStatusAndTarget) {
    // The samples sit on the edges: 300 and 399 count as redirects, 299 and 400 do not.
    for (int status : {300, 302, 399}) EXPECT_TRUE(isRedirect(response(status, {}))) << status;
    for (int status : {200, 299, 400}) EXPECT_FALSE(isRedirect(response(status, {}))) << status;
    EXPECT_EQ(maximumRedirectCount(), 6);

    // Three forms of Location follow: an absolute URL, a path on the same host, and a relative
    // name. The header name is found in any of the three spellings used.
    EXPECT_EQ(redirectURL(response(302, {{"Location", "https://cdn.example/x"}}))->absoluteString(),
              "https://cdn.example/x");
    EXPECT_EQ(redirectURL(response(302, {{"location", "/other/path?y=2"}}))->absoluteString(),
              "https://h.example/other/path?y=2");
    // "c" replaces the last segment of /a/b, and the query of the original URL is dropped.
    EXPECT_EQ(redirectURL(response(302, {{"LOCATION", "c"}}))->absoluteString(), "https://h.example/a/c");
    EXPECT_FALSE(redirectURL(response(302, {})));
    // An unparsable Location gives no target, just like a missing one, so callers have a single
    // case to handle.
    EXPECT_FALSE(redirectURL(response(302, {{"Location", "bad url with spaces"}})));
}

// The order of choice is a positive max-age, then a readable Expires, then the start plus the
// default lifetime, here 100 seconds.
TEST(VSDKRequestTest, ExpiryDate) {
    const Date start = Date::fromSecondsSince1970(1'700'000'000);
    const Date expires = Date::fromSecondsSince1970(1'445'412'480);  // Wed, 21 Oct 2015 07:28:00 GMT
    const std::string expiresText = "Wed, 21 Oct 2015 07:28:00 GMT";
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        Date expected;
    };
    // A max-age of 0 or below is passed over, so Expires can still decide. The number must be
    // whole, with an optional plus sign and no spaces around it. The first max-age directive
    // settles the matter: "max-age= 60, max-age=60" falls back to 100 seconds although the second
    // is well formed. s-maxage is not mistaken for max-age, so "s-maxage=600, max-age=7" gives 7.
    const std::vector<Case> cases = {
        {{{"Cache-Control", "max-age=3600"}, {"Expires", expiresText}}, start.addingSeconds(3600)},
        {{{"cache-control", "public, max-age=+60"}}, start.addingSeconds(60)},
        {{{"Cache-Control", "no-cache, max-age=0"}, {"Expires", expiresText}}, expires},
        {{{"Cache-Control", "no-cache, max-age=0"}}, start.addingSeconds(100)},
        {{{"Cache-Control", "max-age= 60, max-age=60"}}, start.addingSeconds(100)},
        {{{"Cache-Control", "max-age=60 "}}, start.addingSeconds(100)},
        {{{"Cache-Control", "max-age=6.5"}}, start.addingSeconds(100)},
        {{{"Cache-Control", "max-age"}}, start.addingSeconds(100)},
        {{{"Cache-Control", "max-age=-5"}}, start.addingSeconds(100)},
        {{{"Cache-Control", "s-maxage=600"}}, start.addingSeconds(100)},
        {{{"Cache-Control", "s-maxage=600, max-age=7"}}, start.addingSeconds(7)},
        {{{"expires", expiresText}}, expires},
        {{{"Expires", "21 Oct 2015"}}, start.addingSeconds(100)},
        {{}, start.addingSeconds(100)},
    };
    for (const auto& c : cases) {
        auto date = expiryDate(response(200, c.headers), start, 100);
        ASSERT_TRUE(date);
        // The row without headers needs its own label, since headers[0] does not exist there.
        EXPECT_EQ(*date, c.expected) << (c.headers.empty() ? "no headers" : c.headers[0].second);
    }
}

TEST(VSDKFormattersTest, ExpiresHeaderIsReadInEnglishUTCWhateverTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The name is copied because the pointer from setlocale may refer to storage that the next
    // call overwrites.
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // may be missing; the parser must not care either way
    EXPECT_EQ(VSDKFormatters::parseExpiresHeader("Wed, 21 Oct 2015 07:28:00 GMT"),
              Date::fromSecondsSince1970(1'445'412'480));
    // Day, month and zone names are accepted in any letter case.
    EXPECT_EQ(VSDKFormatters::parseExpiresHeader("thu, 01 jan 1970 00:00:00 utc"), Date::fromSecondsSince1970(0));
    // One o'clock at an offset of +01:00 is midnight UTC, hence second 0.
    EXPECT_EQ(VSDKFormatters::parseExpiresHeader("Thu, 01 Jan 1970 01:00:00 GMT+01:00"), Date::fromSecondsSince1970(0));
    // Rejected in turn: German names, a day the month does not have, a missing zone, hour 24, text
    // after the date, and a bare number.
    for (const char* bad :
         {"Mi, 21 Okt 2015 07:28:00 GMT", "Wed, 31 Feb 2015 07:28:00 GMT", "Wed, 21 Oct 2015 07:28:00",
          "Wed, 21 Oct 2015 24:00:00 GMT", "Wed, 21 Oct 2015 07:28:00 GMT trailing", "0"}) {
        EXPECT_FALSE(VSDKFormatters::parseExpiresHeader(bad)) << bad;
    }
    // The locale belongs to the whole process, so leaving it changed could affect tests that run
    // later.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(VSDKFormattersTest, ByteCounts) {
    // Units step by 1000, not 1024. Kilobytes are rounded to whole numbers, so 1499 is "1 KB",
    // while megabytes show one decimal here and gigabytes two. Zero and one have wordings of their
    // own.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "Zero KB"}, {1, "1 byte"},      {999, "999 bytes"},    {1000, "1 KB"},
        {1499, "1 KB"}, {123456, "123 KB"}, {1'500'000, "1.5 MB"}, {2'250'000'000, "2.25 GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(VSDKFormatters::byteCount(bytes), text) << bytes;
    // The size counts encoded bytes, not characters: this single letter takes two in UTF-8.
    EXPECT_EQ(sizeInfo("\u00E9"), "2 bytes");
}

TEST(URLResolutionTest, MakeURL) {
    URL base = url("https://h.example/dir/page?q=1");
    // An empty string gives no URL; it does not resolve to the base itself.
    EXPECT_FALSE(makeURL("", base));
    EXPECT_EQ(makeURL("https://other.example/x", base)->absoluteString(), "https://other.example/x");
    EXPECT_EQ(makeURL("/abs/path", base)->absoluteString(), "https://h.example/abs/path");
    // A relative name replaces "page" and drops the query of the base.
    EXPECT_EQ(makeURL("rel.js", base)->absoluteString(), "https://h.example/dir/rel.js");
    EXPECT_FALSE(makeURL("has space", base));
}

// No result means there was no query to remove, which lets a caller tell that case from a changed
// URL. A lone "?" counts as a query, and a fragment is kept.
TEST(URLResolutionTest, RemovingTheQuery) {
    EXPECT_EQ(urlRemovingQueryIfPresent(url("https://h/p?a=1&b=2#frag"))->absoluteString(), "https://h/p#frag");
    EXPECT_EQ(urlRemovingQueryIfPresent(url("https://h/p?"))->absoluteString(), "https://h/p");
    EXPECT_FALSE(urlRemovingQueryIfPresent(url("https://h/p#frag")));
}

// Both forms are lower case; the URL form joins the parts with hyphens, the cache key with
// underscores. Input may use either separator, as zh-Hant-TW shows.
TEST(LocaleTest, URLAndKeyForms) {
    EXPECT_EQ(Locale("en_US").urlFragment(), "en-us");
    EXPECT_EQ(Locale("en_US").cacheKeySuffix(), "en_us");
    EXPECT_EQ(Locale("zh-Hant-TW").cacheKeySuffix(), "zh_hant_tw");
    EXPECT_EQ(Locale("fr").urlFragment(), "fr");
    EXPECT_EQ(Locale("fr").cacheKeySuffix(), "fr");
}

}  // namespace
}  // namespace corvessa
