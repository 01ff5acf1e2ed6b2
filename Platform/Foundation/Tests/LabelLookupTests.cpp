/*
 * Follows a key through two bundles' tables, the main bundle first and then a library's own, and
 * checks which text wins. Tokens, plain labels and formatted labels share that order but differ in
 * what they accept as an answer and in what they return when nothing answers. The fixture writes
 * both tables to a temporary folder and sets the main bundle before each test. The last test
 * watches the count of missed keys, which carries over from one lookup to the next.
 */
#include "Platform/Foundation/LabelLookup.h"
#include "Platform/Foundation/MissingResources.h"

#include "Platform/Foundation/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

namespace platform::foundation {
namespace {

// The stream is a temporary, closed at the end of its statement, so the table is complete on disk
// before a bundle is opened on the folder.
void writeTable(const std::filesystem::path& folder, std::string_view text) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Localizable.strings.json", std::ios::binary) << text;
}

// A host (main) bundle and a library's own bundle, each with a default table.
class LabelLookupTest : public ::testing::Test {
protected:
    // Keys present in both tables show which bundle is preferred; keys in one table show the
    // fallback. The tables are written before the bundles that read them are set up.
    void SetUp() override {
        writeTable(folder_.path() / "host", R"({
            "both": "Host text", "onlyMain": "Main only", "dollar": "$not an answer", "": "empty key",
            "format": "H\u00F4te : %1$@", "refused": "%s and %@", "dollarFormat": "%@ from the host",
            "tooMany": "%@ and %@", "refusedOnlyMain": "%s left"})");
        writeTable(folder_.path() / "own", R"({
            "both": "Own text", "onlyOwn": "Own only", "dollar": "Own for dollar", "ownDollar": "$own",
            "format": "Own: %@", "refused": "Own %@", "dollarFormat": "Own %@", "tooMany": "Own %@",
            "ownRefused": "%s of %@"})");
        Bundle::setMain(folder_.path() / "host");
        own_ = std::make_unique<Bundle>(folder_.path() / "own");
    }

    testing::TemporaryFolder folder_;
    // Made in SetUp once its table exists. Declared after the folder, so it is destroyed before
    // the folder is.
    std::unique_ptr<Bundle> own_;
};

TEST_F(LabelLookupTest, ATokenIsAskedOfTheMainBundleThenTheFallbackAndDollarAnswersCountAsMissing) {
    struct Case {
        const char* token;
        bool withFallback;
        const char* text;
    };
    // For "$dollar" the host's text begins with "$" and is passed over, so the own bundle answers;
    // without a fallback the token comes back whole, its "$" included.
    const Case cases[] = {
        {"both", true, "both"},  // no "$": not a token, no lookup
        {"$both", true, "Host text"},
        {"$onlyMain", false, "Main only"},
        {"$onlyOwn", true, "Own only"},
        {"$onlyOwn", false, "$onlyOwn"},
        {"$dollar", true, "Own for dollar"},
        {"$dollar", false, "$dollar"},
        {"$ownDollar", true, "$ownDollar"},
        {"$absent", true, "$absent"},
        {"$", true, "$"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localizedToken(c.token, c.withFallback ? own_.get() : nullptr), c.text)
            << c.token << (c.withFallback ? " with" : " without") << " fallback";
    }
}

TEST_F(LabelLookupTest, ALabelIsAskedOfTheMainBundleThenTheOwnBundleThenTakesTheDefault) {
    // With the same tables a token "$ownDollar" comes back unchanged, while the label "ownDollar"
    // yields "$own": the check for a leading "$" is not applied to the own bundle's label.
    const std::tuple<const char*, const char*> cases[] = {
        {"both", "Host text"},
        {"onlyMain", "Main only"},
        {"onlyOwn", "Own only"},
        {"dollar", "Own for dollar"},  // the host's "$" answer counts as missing
        {"ownDollar", "$own"},         // the own bundle's answer is taken as it is
        {"absent", "English default"},
    };
    for (const auto& [key, text] : cases) {
        EXPECT_EQ(localizedLabel(key, *own_, "English default"), text) << key;
    }
}

TEST_F(LabelLookupTest, AFormattedLabelFallsBackWhenTheHostsTextIsRefusedOrFillsToAToken) {
    struct Case {
        const char* key;
        std::vector<std::string> arguments;
        const char* text;
    };
    // For "dollarFormat" the host's "%@ from the host" would become "$5 from the host", which
    // looks like a token, so the own "Own %@" is filled instead. For "refusedOnlyMain" the host's
    // "%s left" is refused and the own bundle has no text, so the key itself serves as the format.
    const Case cases[] = {
        {"format", {"x"}, "H\u00F4te : x"},
        {"onlyOwn", {}, "Own only"},
        {"refused", {"x"}, "Own x"},             // the host's "%s" is refused
        {"tooMany", {"x"}, "Own x"},             // the host's text asks for two arguments
        {"dollarFormat", {"$5"}, "Own $5"},      // the filled text begins with "$"
        {"%@ left", {"3"}, "3 left"},            // no table has the key: it is the format
        {"refusedOnlyMain", {"3"}, "refusedOnlyMain"},
        {"ownRefused", {"x"}, "%s of x"},        // the last resort is filled as far as it can be
        {"format", {}, "Own: "},                 // too few arguments for every text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localizedLabelWithFormat(c.key, *own_, c.arguments), c.text) << c.key;
    }
}

TEST_F(LabelLookupTest, AKeyNoTableAnswersIsCountedOnceForEachTableItWasMissedIn) {
    struct Case {
        const char* what;
        std::function<void()> lookUp;
        size_t newMisses;
    };
    // The order of the rows matters: a later zero relies on an earlier row having recorded the
    // same key. A miss in both bundles adds one, not two. "$missed-label" without a fallback
    // counts again because it is then missed in the main bundle's table instead of the own one.
    const Case cases[] = {
        {"found in the main bundle", [&] { localizedLabel("onlyMain", *own_, "x"); }, 0},
        {"found in the own bundle", [&] { localizedString("onlyOwn", *own_); }, 0},
        {"found by one-bundle lookup", [&] { textOf(*own_, "onlyOwn"); }, 0},
        {"not a token", [&] { localizedToken("missed-plain", own_.get()); }, 0},
        {"a label with a default", [&] { localizedLabel("missed-label", *own_, "Default"); }, 1},
        {"the same label again", [&] { localizedLabel("missed-label", *own_, "Other default"); }, 0},
        {"the same key as a token", [&] { localizedToken("$missed-label", own_.get()); }, 0},
        {"a format", [&] { localizedLabelWithFormat("missed-format %@", *own_, {"x"}); }, 1},
        {"a token without fallback", [&] { localizedToken("$missed-label", nullptr); }, 1},
        {"a token whose answer is a token", [&] { localizedToken("$ownDollar", own_.get()); }, 1},
        {"the main bundle alone", [&] { textOf(*Bundle::main(), "missed-main"); }, 1},
        {"another table", [&] { localizedString("missed-label", *own_, "Errors"); }, 1},
        {"the same key in that table again", [&] { localizedString("missed-label", *own_, "Errors"); }, 0},
    };
    for (const auto& c : cases) {
        // The record outlives each lookup, so the difference is compared and not the total.
        const auto before = missingLocalizationKeyCount();
        c.lookUp();
        EXPECT_EQ(missingLocalizationKeyCount() - before, c.newMisses) << c.what;
    }
}

}  // namespace
}  // namespace platform::foundation
