#include "Platform/Foundation/UnicodeText.h"

#include <gtest/gtest.h>

namespace platform::foundation {
namespace {

TEST(UnicodeLowercaseTest, LowerCasesByDefaultRulesWithoutFoldingOrLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"Log A Call", "log a call"},
        {"ÉCOLE", "école"},
        {"Straße", "straße"},          // lower-casing keeps ß (folding would give "ss")
        {"İstanbul", "i̇stanbul"},      // root rules: İ becomes i and a combining dot
        {"ΣΟΦΟΣ", "σοφος"},
        {"", ""},
    };
    for (const auto& [text, lower] : cases) EXPECT_EQ(lowercased(text), lower) << text;
}

}  // namespace
}  // namespace platform::foundation
