#include "Platform/Foundation/URL.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace platform::foundation {
namespace {

TEST(URLTest, AcceptsURIReferencesAndRejectsTextOutsideTheGrammar) {
    const char* valid[] = {
        "https://example.com",
        "https://user:pa%20ss@Example.COM:8443/a/b;c?x=1&y=%2F#frag/?",
        "http://[::1]:8080/",
        "http://[2001:db8::7]/c=GB?objectClass?one",
        "ldap://[::ffff:192.0.2.1]/",
        "http://[v7.fe80::a+en1]/",
        "http://host:/empty-port",
        "http://a:000080/",
        "file:///tmp/a%20b",
        "mailto:John.Doe@example.com",
        "urn:oasis:names:specification:docbook:dtd:xml:4.1.2",
        "a:",
        "relative/path?q",
        "/absolute/path",
        "//authority-only",
        "?query-only",
        "#fragment-only",
        "./this:that",
        "%41",
    };
    for (const char* text : valid) {
        auto url = URL::fromString(text);
        ASSERT_TRUE(url) << text;
        EXPECT_EQ(url->absoluteString(), text);
    }
    const char* invalid[] = {
        "",
        "http://exa mple.com/",
        "http://example.com/a b",
        "http://example.com/\t",
        "http://example.com/caf\xC3\xA9",
        "http://example.com/<tag>",
        "http://example.com/\"quoted\"",
        "http://example.com/{x}",
        "http://example.com/a|b",
        "http://example.com/a\\b",
        "http://example.com/a^b",
        "http://example.com/a`b",
        "http://example.com/a#b#c",
        "http://example.com/%",
        "http://example.com/%4",
        "http://example.com/%GG",
        "http://example.com:80a/",
        "http://example.com:65536/",
        "http://example.com:123456/",
        "http://example.com:000065536/",
        "http://[::1/",
        "http://[1:2:3:4:5:6:7:8:9]/",
        "http://[1::2::3]/",
        "http://[::1]x/",
        "http://[127.0.0.1]/",
        "http://a@b@c/",
        "http://host/[x]",
        "1http://example.com",
        "this:that:/x y",
        "ht tp://example.com",
    };
    for (const char* text : invalid) EXPECT_FALSE(URL::fromString(text)) << text;
    EXPECT_FALSE(URL::fromString(std::string_view("http://a/\0b", 11)));
}

TEST(URLTest, ReportsComponents) {
    auto url = URL::fromString("HTTPS://Us%65r@WWW.Example.COM:8443/a%20b/c%2Fd?x=1&y=2#Top%20");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "www.example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/a b/c/d");
    EXPECT_EQ(url->percentEncodedPath(), "/a%20b/c%2Fd");
    EXPECT_EQ(url->lastPathComponent(), "c/d");
    EXPECT_EQ(url->query(), "x=1&y=2");
    EXPECT_EQ(url->fragment(), "Top%20");
    EXPECT_FALSE(url->isFileURL());

    auto ipv6 = URL::fromString("http://[FE80::1]/");
    ASSERT_TRUE(ipv6);
    EXPECT_EQ(ipv6->host(), "fe80::1");
    EXPECT_EQ(ipv6->port(), std::nullopt);

    auto bare = URL::fromString("relative/dir/");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->scheme(), std::nullopt);
    EXPECT_EQ(bare->host(), std::nullopt);
    EXPECT_EQ(bare->query(), std::nullopt);
    EXPECT_EQ(bare->lastPathComponent(), "dir");
    EXPECT_EQ(URL::fromString("http://h/")->lastPathComponent(), "/");
    EXPECT_EQ(URL::fromString("http://h:/")->port(), std::nullopt);
    EXPECT_EQ(URL::fromString("http://h:000080/")->port(), 80);
    EXPECT_EQ(URL::fromString("http://h:00000000000065535/")->port(), 65535);
}

// The parts a URL reads, as one value.
auto partsRead(const URL& url) {
    return std::make_tuple(url.scheme(), url.host(), url.port(), url.percentEncodedPath(), url.query(), url.fragment(),
                           url.lastPathComponent());
}

// A URL keeps where its parts lie from when it was made: whichever way it was made, and in its copies and
// moves (whose texts live elsewhere), it reads the parts a fresh parse of its text reads.
TEST(URLTest, EveryWayOfMakingAURLReadsThePartsOfItsText) {
    auto base = URL::fromString("https://u@H.example:8443/a/b?x=1#f");
    ASSERT_TRUE(base);
    std::vector<std::pair<const char*, URL>> made;
    for (const char* text : {"https://u@H.example:8443/a/b?x=1#f", "http://[FE80::1]:80/", "http://h:/", "http://h",
                             "mailto:a@b", "relative/dir/?q", "?", "#", "//host-only", "a:", "file:///tmp/x"}) {
        made.emplace_back(text, *URL::fromString(text));
    }
    made.emplace_back("resolved", *URL::fromString("../c?y#g", *base));
    made.emplace_back("resolved, empty reference", *URL::fromString("", *base));
    made.emplace_back("file", URL::fileURL("/tmp/a b"));
    made.emplace_back("appended component", base->appendingPathComponent("c d"));
    made.emplace_back("appended path", base->appendingPercentEncodedPath("/v1?limit=5#top"));
    URLComponents components;
    components.scheme = "https";
    components.host = "Example.com";
    components.port = 444;
    components.setPercentEncodedPath("/p");
    made.emplace_back("components", *components.url());
    for (const auto& [name, url] : made) {
        SCOPED_TRACE(name);
        const auto expected = partsRead(*URL::fromString(url.absoluteString()));
        EXPECT_EQ(partsRead(url), expected);
        const URL copy = url;
        EXPECT_EQ(partsRead(copy), expected);
        URL source = url;
        URL moved = std::move(source);
        EXPECT_EQ(partsRead(moved), expected);
        URL assigned = *URL::fromString("x://other/path");
        assigned = url;
        EXPECT_EQ(partsRead(assigned), expected);
    }
}

// RFC 3986 section 5.4.1 (normal) and a selection of 5.4.2 (abnormal).
TEST(URLTest, ComparesOriginsWithDefaultPorts) {
    struct Case {
        const char* left;
        const char* right;
        bool same;
    };
    const Case cases[] = {
        {"https://a.example/x", "https://a.example:443/y?q", true},
        {"https://A.example/", "https://a.example", true},
        {"http://a.example:80/", "http://a.example/", true},
        {"https://a.example/", "http://a.example/", false},
        {"https://a.example/", "https://a.example:8443/", false},
        {"https://a.example/", "https://b.example/", false},
        {"about:blank", "about:blank", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(URL::fromString(c.left)->isSameOrigin(*URL::fromString(c.right)), c.same) << c.left << " " << c.right;
    }
}

TEST(URLTest, ResolvesReferencesAgainstABase) {
    auto base = URL::fromString("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& [reference, expected] : cases) {
        auto resolved = URL::fromString(reference, *base);
        ASSERT_TRUE(resolved) << reference;
        EXPECT_EQ(resolved->absoluteString(), expected) << reference;
    }
    EXPECT_FALSE(URL::fromString("a b", *base));
    EXPECT_EQ(URL::fromString("x", *URL::fromString("http://h"))->absoluteString(), "http://h/x");
    EXPECT_EQ(URL::fromString("", *URL::fromString("http://h/p#f"))->absoluteString(), "http://h/p");
}

TEST(URLTest, PercentEncodesPerPosition) {
    const std::string text = "a-._~!$&'()*+,;=:@/?#[]% \"<>\\^`{|}\xC3\xA9";
    const std::pair<URLPosition, const char*> cases[] = {
        {URLPosition::user, "a-._~!$&'()*+,;=%3A%40%2F%3F%23%5B%5D%25%20%22%3C%3E%5C%5E%60%7B%7C%7D%C3%A9"},
        {URLPosition::password, "a-._~!$&'()*+,;=%3A%40%2F%3F%23%5B%5D%25%20%22%3C%3E%5C%5E%60%7B%7C%7D%C3%A9"},
        {URLPosition::host, "a-._~!$&'()*+,;=%3A%40%2F%3F%23%5B%5D%25%20%22%3C%3E%5C%5E%60%7B%7C%7D%C3%A9"},
        {URLPosition::path, "a-._~!$&'()*+,;=:@/%3F%23%5B%5D%25%20%22%3C%3E%5C%5E%60%7B%7C%7D%C3%A9"},
        {URLPosition::pathSegment, "a-._~!$&'()*+,;=:@%2F%3F%23%5B%5D%25%20%22%3C%3E%5C%5E%60%7B%7C%7D%C3%A9"},
        {URLPosition::query, "a-._~!$&'()*+,;=:@/?%23%5B%5D%25%20%22%3C%3E%5C%5E%60%7B%7C%7D%C3%A9"},
        {URLPosition::queryItem, "a-._~!$%26'()*%2B,%3B%3D:@/%3F%23%5B%5D%25%20%22%3C%3E%5C%5E%60%7B%7C%7D%C3%A9"},
        {URLPosition::fragment, "a-._~!$&'()*+,;=:@/?%23%5B%5D%25%20%22%3C%3E%5C%5E%60%7B%7C%7D%C3%A9"},
    };
    for (const auto& [position, expected] : cases) {
        auto encoded = percentEncode(text, position);
        EXPECT_EQ(encoded, expected) << static_cast<int>(position);
        EXPECT_EQ(percentDecode(encoded), text);
    }
    EXPECT_EQ(percentDecode("%e2%82%ac+%41"), "\xE2\x82\xAC+A");
    EXPECT_FALSE(percentDecode("%"));
    EXPECT_FALSE(percentDecode("ab%2"));
    EXPECT_FALSE(percentDecode("%zz"));
}

TEST(URLComponentsTest, BuildsURLsThatOutsideTextCannotRestructure) {
    URLComponents components;
    components.scheme = "https";
    components.host = "example.com";
    components.port = 8443;
    components.path = "/files/a b/\xE2\x82\xAC";
    components.setQueryItems({{"q", "a&b=c+d?e#f;g"}, {"flag", std::nullopt}, {"k y", ""}});
    components.fragment = "part two";
    auto url = components.url();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(),
              "https://example.com:8443/files/a%20b/%E2%82%AC?q=a%26b%3Dc%2Bd%3Fe%23f%3Bg&flag&k%20y=#part%20two");

    auto back = URLComponents::fromURL(*url);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, components.path);
    EXPECT_EQ(back->queryItems, components.queryItems);
    EXPECT_EQ(back->fragment, components.fragment);
    EXPECT_EQ(back->port, 8443);
    EXPECT_EQ(back->url(), url);
}

TEST(URLComponentsTest, RoundTripsParsedText) {
    const char* texts[] = {
        "https://user:secret@example.com:8080/a%2Fb/c?x=%2B1&x=2&&empty=&flag#frag%20ment",
        "http://[::1]:9000/p?",
        "file:///tmp/with%20space",
        "mailto:someone@example.com",
        "/relative/only?a=b",
        "other/relative",
    };
    for (const char* text : texts) {
        auto components = URLComponents::fromString(text);
        ASSERT_TRUE(components) << text;
        auto url = components->url();
        ASSERT_TRUE(url) << text;
        EXPECT_EQ(url->absoluteString(), text);
    }
    auto components = URLComponents::fromString("https://h/p?a=1&b=x%20y");
    ASSERT_TRUE(components);
    ASSERT_EQ(components->queryItems.size(), 2u);
    EXPECT_EQ(components->queryItems[1].value, "x y");
    components->queryItems[1].value = "1&2";
    EXPECT_EQ(components->url()->absoluteString(), "https://h/p?a=1&b=1%262");
    EXPECT_FALSE(URLComponents::fromString("not a url"));
}

TEST(URLComponentsTest, RefusesComponentsThatCannotFormAURL) {
    auto make = [](auto change) {
        URLComponents components;
        components.scheme = "https";
        components.host = "h";
        change(components);
        return components.url();
    };
    EXPECT_TRUE(make([](URLComponents&) {}));
    EXPECT_FALSE(make([](URLComponents& c) { c.path = "relative"; }));
    EXPECT_FALSE(make([](URLComponents& c) {
        c.host.reset();
        c.port = 80;
    }));
    EXPECT_FALSE(make([](URLComponents& c) {
        c.host.reset();
        c.path = "//x";
    }));
    EXPECT_FALSE(make([](URLComponents& c) { c.port = 70000; }));
    EXPECT_FALSE(make([](URLComponents& c) { c.scheme = "1x"; }));
    EXPECT_FALSE(make([](URLComponents& c) { c.host = "1::2::3"; }));
    EXPECT_FALSE(make([](URLComponents& c) { c.setPercentEncodedPath("/a?b"); }));
    EXPECT_FALSE(make([](URLComponents& c) { c.setPercentEncodedPath("/a b"); }));
    EXPECT_EQ(make([](URLComponents& c) { c.host = "::1"; })->absoluteString(), "https://[::1]");
    EXPECT_EQ(make([](URLComponents& c) { c.host = "a/b@c"; })->absoluteString(), "https://a%2Fb%40c");

    URLComponents relative;
    relative.path = "a:b/c:d";
    EXPECT_EQ(relative.url()->absoluteString(), "a%3Ab/c:d");
    relative.setPercentEncodedPath("a:b");
    EXPECT_FALSE(relative.url());
}

TEST(URLTest, RoundTripsKeepTheirEncodedOctetsAndNeverGainAScheme) {
    // Components parsed from text rebuild that exact text.
    const char* texts[] = {
        "afile://%3Ab/c:d", "http://%3A%3A1/",   "http://%41b/",
        "https://h/#a%2Fb", "https://h/#%3F%41", "https://%75ser:p%61ss@h/",
    };
    for (const char* text : texts) {
        auto components = URLComponents::fromString(text);
        ASSERT_TRUE(components) << text;
        auto url = components->url();
        EXPECT_EQ(url ? url->absoluteString() : "(none)", text);
    }
    // A relative path whose first segment holds ":" keeps a "./" in front when resolved.
    const std::tuple<const char*, const char*, const char*> resolutions[] = {
        {"a", "./this:that", "./this:that"},
        {"?q", "./this:that#f", "./this:that#f"},
        {"a#f", "../x:y/z?k", "./x:y/z?k"},
    };
    for (const auto& [base, reference, expected] : resolutions) {
        auto resolved = URL::fromString(reference, *URL::fromString(base));
        ASSERT_TRUE(resolved) << reference;
        EXPECT_EQ(resolved->absoluteString(), expected) << base << " + " << reference;
        EXPECT_EQ(resolved->scheme(), std::nullopt) << expected;
    }
    // A part changed after parsing is encoded afresh.
    auto components = URLComponents::fromString("afile://%3Ab/c:d#a%2Fb");
    ASSERT_TRUE(components);
    auto rebuilt = [&components] {
        auto url = components->url();
        return url ? url->absoluteString() : "(none)";
    };
    components->fragment = "x/y";
    EXPECT_EQ(rebuilt(), "afile://%3Ab/c:d#x/y");
    components->host = "C";
    EXPECT_EQ(rebuilt(), "afile://C/c:d#x/y");
    components->host = ":b";
    EXPECT_EQ(rebuilt(), "afile://%3Ab/c:d#x/y") << "the parsed host again";
    components->host = ":c";
    EXPECT_EQ(rebuilt(), "(none)") << "a host set with \":\" must be an IP literal";
}

TEST(URLTest, AppendsPathComponentsAndEncodedPaths) {
    auto base = URL::fromString("https://h/api?x=1#f");
    ASSERT_TRUE(base);
    EXPECT_EQ(base->appendingPathComponent("a/b?c#d").absoluteString(), "https://h/api/a%2Fb%3Fc%23d?x=1#f");
    EXPECT_EQ(URL::fromString("https://h/dir/")->appendingPathComponent("x").absoluteString(), "https://h/dir/x");
    EXPECT_EQ(URL::fromString("https://h")->appendingPathComponent("x:y").absoluteString(), "https://h/x:y");
    EXPECT_EQ(base->appendingPercentEncodedPath("/v1/items?limit=5").absoluteString(),
              "https://h/api/v1/items?limit=5");
    EXPECT_EQ(URL::fromString("https://h/dir/")->appendingPercentEncodedPath("/x").absoluteString(), "https://h/dir/x");
    EXPECT_THROW(base->appendingPercentEncodedPath("a b"), std::invalid_argument);
}

TEST(URLTest, ConvertsFilePaths) {
    auto url = URL::fileURL("/tmp/a b/#1?%.txt");
    EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20b/%231%3F%25.txt");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.filePath(), "/tmp/a b/#1?%.txt");
    EXPECT_EQ(url.lastPathComponent(), "#1?%.txt");
    EXPECT_EQ(URL::fromString("FILE:///x")->isFileURL(), true);
    EXPECT_THROW(URL::fileURL("relative/path"), std::invalid_argument);
}

}  // namespace
}  // namespace platform::foundation
