/*
 * Checks destinations built through their constructors rather than read from text. Covered are the
 * page references that the constructors write, the independence of copies and of stored originals
 * from the objects they came from, and how a Velmora decides whether it is a redirection.
 */
#include "Platform/Foundation/JSON.h"
#include "Tessaline/Link.h"
#include "Tessaline/ObjectHome.h"
#include "Tessaline/QuickAction.h"
#include "Tessaline/Record.h"
#include "Tessaline/Settings.h"
#include "Tessaline/Velmora.h"

#include <gtest/gtest.h>

namespace tessaline {
namespace {

using platform::foundation::JSON;
using platform::foundation::URL;

TEST(DestinationTest, ConstructorsWriteTheirPageReferences) {
    const Record untyped("001xx", std::nullopt, std::nullopt, {});
    const Record typed("001xx", "Account", std::nullopt, {});
    const ObjectHome home("Account", std::nullopt, {});
    const Link link(URL::fromString("https://example.com/a?b=c").value(), std::nullopt, {});

    struct Case {
        const char* name;
        // Refers to the page reference of a destination declared above, so those locals must
        // outlive the table.
        const PageReference& reference;
        const char* type;
        JSON attributes;
    };
    // Records get the action "view" and object homes "home" without the caller naming one. A
    // record writes "objectApiName" only when its type is known.
    const std::vector<Case> cases = {
        {"record without type", untyped.pageReference(), "standard__recordPage",
         JSON{{"recordId", "001xx"}, {"actionName", "view"}}},
        {"record with type", typed.pageReference(), "standard__recordPage",
         JSON{{"recordId", "001xx"}, {"actionName", "view"}, {"objectApiName", "Account"}}},
        {"object home", home.pageReference(), "standard__objectPage",
         JSON{{"objectApiName", "Account"}, {"actionName", "home"}}},
        {"link", link.pageReference(), "standard__webPage", JSON{{"url", "https://example.com/a?b=c"}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(testCase.reference.type(), testCase.type);
        EXPECT_EQ(testCase.reference.attributes(), testCase.attributes);
        EXPECT_FALSE(testCase.reference.state());
    }
}

TEST(DestinationTest, SettingOrgAndOriginalOnACopyKeepsThePageReference) {
    const ObjectHome home("Account", std::nullopt, {});
    ObjectHome copy = home;
    // Both setters act on the copy alone; the checks below find the source still without org and
    // original.
    copy.setOrg(Org("00D1", Community("0DB1")));
    copy.setOriginal(Record("001xx", std::nullopt, std::nullopt, {}));

    EXPECT_EQ(copy.pageReference().attributes(), home.pageReference().attributes());
    EXPECT_EQ(copy.org()->community()->id(), "0DB1");
    ASSERT_NE(copy.original().as<Record>(), nullptr);
    EXPECT_EQ(copy.original().as<Record>()->id(), "001xx");
    EXPECT_FALSE(home.org());
    EXPECT_FALSE(home.original());
}

TEST(DestinationTest, OriginalIsACopyIndependentOfItsSource) {
    Settings source(true, Org("00D1", std::nullopt), {});
    QuickAction action("NewContact", JSON{{"label", "New"}}, Record("001xx", "Account", std::nullopt, {}), std::nullopt,
                       source);
    // Changes the source after the action was built from it. The action must still report "00D1",
    // which shows that it holds its own copy.
    source.setOrg(Org("00D2", std::nullopt));

    // A further copy must carry the original along with its concrete type: it reads as Settings
    // and not as Record.
    const QuickAction copy = action;
    const auto* original = copy.original().as<Settings>();
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->org()->id(), "00D1");
    EXPECT_TRUE(original->debugMode());
    EXPECT_EQ(copy.original().as<Record>(), nullptr);
    EXPECT_EQ(copy.target()->type(), "Account");
}

TEST(DestinationTest, VelmoraRedirectionReadsOnlyBooleans) {
    struct Case {
        const char* name;
        JSON parameters;
        bool expected;
    };
    // A "redirect" that is false or not a Boolean does not settle the answer, since "isredirect"
    // is still consulted. The number 1 counts as neither true nor a reason to stop.
    const std::vector<Case> cases = {
        {"redirect true wins", JSON{{"redirect", true}, {"isredirect", false}}, true},
        {"redirect false, isredirect true", JSON{{"redirect", false}, {"isredirect", true}}, true},
        {"redirect false alone", JSON{{"redirect", false}}, false},
        {"redirect as text", JSON{{"redirect", "true"}}, false},
        {"isredirect as text", JSON{{"isredirect", "true"}}, false},
        {"redirect as number, isredirect true", JSON{{"redirect", 1}, {"isredirect", true}}, true},
        {"no parameters", JSON::object(), false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The native parameters hold a true "redirect" in each case, so the cases expecting false
        // also prove that they are ignored.
        const Velmora velmora("target", testCase.parameters, JSON{{"redirect", true}}, std::nullopt, {});
        EXPECT_EQ(velmora.isRedirection(), testCase.expected);
    }
}

}  // namespace
}  // namespace tessaline
