/*
 * Checks three text helpers: the lookup of "$" tokens in localization tables, the conversion of
 * markup to plain text, and the building of action URLs from field values. The lookup goes through
 * bundles registered for the whole process, so its fixture writes two small bundles and registers
 * them before the test body. The other tests are tables of inputs and expected results and need no
 * setup.
 */
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/Extensions/StringURLComponents.h"
#include "Ravensel/Utilities/RVLUtilities.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ravensel {
namespace {

using platform::foundation::Bundle;

// Creates the parent folders first, because an ofstream does not. The stream is a temporary, so
// the text is flushed and the file closed by the end of the statement.
void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A host bundle and a fallback bundle "RavenselTests.Fallback", each with a "Localizable" table.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both tables have an entry for the empty key. If "$" or "" were looked up at all, "empty
        // key" would come back instead of the token.
        writeFile(folder_.path() / "host" / "Localizable.strings.json",
                  R"({"greeting": "Host hello", "both": "Host text", "dollar": "$not an answer", "": "empty key"})");
        writeFile(folder_.path() / "fallback" / "Localizable.strings.json",
                  R"({"both": "Fallback text", "onlyFallback": "From fallback", "dollar": "Fallback for dollar",
                      "fallbackDollar": "$x", "": "empty key"})");
        Bundle::setMain(folder_.path() / "host");
        Bundle::registerNamed("RavenselTests.Fallback", folder_.path() / "fallback");
    }

    // A member, so that the bundle files exist until the test body has finished.
    platform::foundation::testing::TemporaryFolder folder_;
};

TEST_F(LocalizationTest, TheHostTableWinsThenTheFallbackBundleAndDollarAnswersCountAsMissing) {
    const std::optional<std::string> fallback = "RavenselTests.Fallback";
    // A token without a usable text comes back unchanged, with its "$". A text that itself starts
    // with "$" is not usable: "$dollar" finds "$not an answer" in the host, goes on to "Fallback
    // for dollar", and without a fallback bundle stays "$dollar".
    struct Case {
        const char* token;
        std::optional<std::string> bundleId;
        const char* expected;
    } cases[] = {
        {"greeting", fallback, "greeting"},  // no "$": not a token, no lookup
        {"$greeting", std::nullopt, "Host hello"},
        {"$both", fallback, "Host text"},
        {"$onlyFallback", fallback, "From fallback"},
        {"$onlyFallback", std::nullopt, "$onlyFallback"},
        {"$onlyFallback", std::string("RavenselTests.Missing"), "$onlyFallback"},
        {"$dollar", fallback, "Fallback for dollar"},
        {"$dollar", std::nullopt, "$dollar"},
        {"$fallbackDollar", fallback, "$fallbackDollar"},
        {"$absent", fallback, "$absent"},
        {"$", fallback, "$"},
        {"", fallback, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localized(c.token, c.bundleId), c.expected) << c.token << " / " << c.bundleId.value_or("-");
    }
}

TEST(ParseSpecialTest, ConvertsMarkupToPlainTextOffline) {
    // Blocks are separated by a line break but not followed by one, so two paragraphs give
    // "one\ntwo". References to zero, a surrogate or a number above 0x10FFFF become U+FFFD, while
    // unknown names and references without a semicolon stay as written.
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"first\nsecond", "first\nsecond"},
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"plain text, no markup  at all", "plain text, no markup  at all"},
        {"<b>bold</b> and <I>italic</I>", "bold and italic"},
        {"a<br>b<BR/>c<br class=\"x\" />d", "a\nb\nc\nd"},
        {"<p>one</p><p>two</p>", "one\ntwo"},
        {"<div>Title</div>Body<ul><li>x</li><li>y</li></ul>", "Title\nBody\nx\ny"},
        {"&lt;script&gt; &quot;q&quot; &apos;a&apos; &nbsp;", "<script> \"q\" 'a' \u00A0"},
        {"&#38;&#x26;&#X41;&eacute;&hellip;&euro;", "&&A\u00E9\u2026\u20AC"},
        {"&#0;&#xD800;&#x110000;", "\uFFFD\uFFFD\uFFFD"},
        {"&unknown; & alone &amp no semicolon", "&unknown; & alone &amp no semicolon"},
        {"a < b and c > d", "a < b and c > d"},
        {"<script type=\"text/javascript\">alert('<b>x</b>')</script>ok", "ok"},
        {"<style>p { color: red }</STYLE>styled", "styled"},
        {"<img src=\"https://example.invalid/x.png\" alt='a>b'>caption", "caption"},
        {"<!-- hidden <b> -->shown", "shown"},
        {"unclosed <b", "unclosed <b"},
        {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>&e;", "]>&e;"},
        {"", ""},
    };
    // In the DOCTYPE case the tag ends at the first ">" outside quotes, which leaves "]>&e;". The
    // declared entity is not expanded, so the file it names does not reach the text.
    for (const auto& c : cases) EXPECT_EQ(RVLUtilities::parseSpecial(c.html), c.text) << c.html;
}

TEST(ParseSpecialTest, TextThatIsNotUTF8ComesBackUnchanged) {
    // The byte 0xFF cannot occur in UTF-8, so even the valid markup after it is left alone.
    const std::string invalid = "\xFF<b>bold</b>&amp;";
    EXPECT_EQ(RVLUtilities::parseSpecial(invalid), invalid);
}

TEST(URLComponentsTest, BuildsEachActionsURLWithTheValueEncodedForItsPosition) {
    // Call and email values go into the path, where "?" and "#" are encoded because they would end
    // it. Map values go into a query item, where "?" and ";" may stay but "&", "=", "#" and "+"
    // are encoded. Without a scheme, the colon of "c:/x" is encoded, or "c" would be read as one.
    // A path starting with "//" would be read as a host, so it gives no URL.
    struct Case {
        const char* value;
        ActionType type;
        const char* url;  // nullptr: URLComponents::url() gives nothing
    } cases[] = {
        {"+1 555 0100", ActionType::call, "tel:+1%20555%200100"},
        {"ann@example.com", ActionType::email, "mailto:ann@example.com"},
        {"Main St & Elm = #1+2", ActionType::map, "maps://?q=Main%20St%20%26%20Elm%20%3D%20%231%2B2"},
        {"Suite 4?;B", ActionType::map, "maps://?q=Suite%204?;B"},
        {"Caf\u00e9 [1] 50% \"x\"", ActionType::map, "maps://?q=Caf%C3%A9%20%5B1%5D%2050%25%20%22x%22"},
        {"a?b#c", ActionType::call, "tel:a%3Fb%23c"},
        {"c:/x", ActionType::vwcActions, "c%3A/x"},
        {"open", ActionType::vwcActions, "open"},
        {"//evil.example/x", ActionType::call, nullptr},
    };
    for (const auto& c : cases) {
        auto components = urlComponents(c.value, c.type);
        // Any non-empty value gives components; it is url() that may then refuse them.
        ASSERT_TRUE(components) << c.value;
        auto url = components->url();
        if (c.url == nullptr) {
            EXPECT_FALSE(url) << c.value;
        } else {
            ASSERT_TRUE(url) << c.value;
            EXPECT_EQ(url->absoluteString(), c.url) << c.value;
        }
    }
    auto action = urlComponents("open", ActionType::vwcActions);
    EXPECT_FALSE(action->scheme);
    EXPECT_EQ(action->path, "open");
    for (const char* address : {"x&y=z", "Suite 4?;B"}) {
        auto map = urlComponents(address, ActionType::map);
        ASSERT_EQ(map->queryItems.size(), 1u) << address;
        EXPECT_EQ(map->queryItems[0], (platform::foundation::URLQueryItem{"q", address}));
        EXPECT_EQ(map->host, "") << address;
    }
}

// Refused before any URL is built, so an empty field cannot turn into a bare "tel:" link.
TEST(URLComponentsTest, AnEmptyValueGivesNothingForEveryType) {
    for (auto type : {ActionType::call, ActionType::email, ActionType::map, ActionType::vwcActions}) {
        EXPECT_FALSE(urlComponents("", type)) << rawValue(type);
    }
}

}  // namespace
}  // namespace ravensel
