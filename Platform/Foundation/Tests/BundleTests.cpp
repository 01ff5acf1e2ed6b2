/*
 * Checks text lookup, resource paths, information dictionaries and named bundles against real
 * files in a temporary folder. The fixture nests a library bundle inside a host folder and makes
 * the host the main bundle. Their tables overlap on purpose, so the text that comes back tells
 * which bundle supplied it. The main bundle is shared by the whole process, so it is set again
 * before each test, and one test moves it midway.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/LabelLookup.h"

#include "Platform/Foundation/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>
#include <vector>

namespace platform::foundation {
namespace {

// The temporary stream closes at the end of its statement, so the text is on disk before the
// caller reads it back.
void writeFile(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "greeting" is in both tables to show which is asked first; "count" is a number here and
        // text in the library.
        writeFile(mainFolder() / "Localizable.strings.json", R"({"greeting":"Hello from the host","count":3})");
        writeFile(mainFolder() / "Info.json", R"({"CFBundleShortVersionString":"2.4","CFBundleVersion":"117"})");
        writeFile(ownFolder() / "Localizable.strings.json",
                  R"({"greeting":"Hello from the library","farewell":"Goodbye","count":"three"})");
        writeFile(ownFolder() / "Errors.strings.json", R"({"transient":"Try again later."})");
        // The string is left open on purpose, so the table cannot be parsed.
        writeFile(ownFolder() / "Broken.strings.json", R"({"key": "unterminated)");
        writeFile(ownFolder() / "layouts" / "home.json", "{}");
        writeFile(ownFolder() / "README", "text");
        Bundle::setMain(mainFolder());
        own_ = std::make_shared<Bundle>(ownFolder());
    }

    std::filesystem::path mainFolder() const { return folder_.path() / "Host"; }
    std::filesystem::path ownFolder() const { return folder_.path() / "Host" / "Library.bundle"; }

    testing::TemporaryFolder folder_;
    std::shared_ptr<Bundle> own_;
};

TEST_F(BundleTest, LooksUpTextsInTheMainBundleThenTheOwnBundleThenFallsBackToTheKey) {
    // The last row's table path, taken from the host folder, leads back to the host's real table.
    // Getting the key back therefore shows that the path was refused, not that the file was
    // absent.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"greeting", "Localizable", "Hello from the host"},
        {"farewell", "Localizable", "Goodbye"},
        {"count", "Localizable", "three"},  // the host's member is not text
        {"missing", "Localizable", "missing"},
        {"transient", "Errors", "Try again later."},
        {"transient", "Localizable", "transient"},
        {"key", "Broken", "key"},
        {"greeting", "NoSuchTable", "greeting"},
        {"greeting", "../Host/Localizable", "greeting"},
    };
    for (const auto& [key, table, expected] : cases) {
        EXPECT_EQ(localizedString(key, *own_, table), expected) << key << " in " << table;
    }
    // The member function asks its own bundle only and has no fallback to the key, unlike the free
    // function above.
    EXPECT_EQ(own_->localizedString("greeting"), "Hello from the library");
    EXPECT_EQ(own_->localizedString("count"), "three");
    EXPECT_EQ(Bundle::main()->localizedString("count"), std::nullopt);
}

TEST_F(BundleTest, FindsResourcesInsideTheBundleOnly) {
    EXPECT_EQ(own_->pathForResource("home", "json", "layouts"), ownFolder() / "layouts" / "home.json");
    EXPECT_EQ(own_->pathForResource("README", ""), ownFolder() / "README");
    EXPECT_EQ(own_->pathForResource("home", "json"), std::nullopt);
    EXPECT_EQ(own_->pathForResource("home", "xml", "layouts"), std::nullopt);
    // This file exists, but a name may not carry a folder; the folder belongs in the third
    // argument.
    EXPECT_EQ(own_->pathForResource("layouts/home", "json"), std::nullopt);
    EXPECT_EQ(own_->pathForResource("..", "", ""), std::nullopt);
    // The host does have an Info.json one level up, so only a refusal to leave the bundle explains
    // the missing result.
    EXPECT_EQ(own_->pathForResource("Info", "json", ".."), std::nullopt);
    EXPECT_EQ(own_->pathForResource("home", "json", "/etc"), std::nullopt);
    EXPECT_EQ(own_->pathForResource("", ""), std::nullopt);
}

TEST_F(BundleTest, ReadsTheInformationDictionary) {
    auto main = Bundle::main();
    EXPECT_EQ(main->bundlePath(), mainFolder());
    EXPECT_EQ(main->objectForInfoDictionaryKey("CFBundleShortVersionString"), JSON("2.4"));
    EXPECT_EQ(main->objectForInfoDictionaryKey("CFBundleIdentifier"), std::nullopt);
    // A bundle without Info.json answers with an empty object, not null.
    EXPECT_TRUE(own_->infoDictionary().is_object());
    EXPECT_TRUE(own_->infoDictionary().empty());
}

TEST_F(BundleTest, NamedBundlesAreRegisteredOrInsideTheMainBundle) {
    EXPECT_EQ(Bundle::named("Library")->bundlePath(), ownFolder());
    EXPECT_EQ(Bundle::named("Library")->localizedString("farewell"), "Goodbye");
    // Registering does not need the folder to exist: nothing creates "Elsewhere".
    Bundle::registerNamed("Elsewhere", folder_.path() / "Elsewhere");
    EXPECT_EQ(Bundle::named("Elsewhere")->bundlePath(), folder_.path() / "Elsewhere");
    // A name that climbs out still yields a bundle object, but not the library's texts.
    EXPECT_EQ(Bundle::named("../Library")->localizedString("farewell"), std::nullopt);
}

TEST_F(BundleTest, ANamedBundleIsKeptWithItsTablesUntilTheMainBundleMoves) {
    // Threads asking for the same name at once all get one bundle, whose table is read once.
    std::vector<std::shared_ptr<const Bundle>> answers(8);
    std::vector<std::thread> threads;
    for (auto& answer : answers) {
        // Each thread writes only its own element, so the vector needs no lock; the joins come
        // before it is read.
        threads.emplace_back([&answer] {
            answer = Bundle::named("Library");
            EXPECT_EQ(answer->localizedString("farewell"), "Goodbye");
        });
    }
    for (auto& thread : threads) thread.join();
    // The set compares pointers, so a size of one means one shared object.
    EXPECT_EQ(std::set(answers.begin(), answers.end()).size(), 1u);

    // Changing the file does not change the answers, because the table was already read and is
    // kept.
    writeFile(ownFolder() / "Localizable.strings.json", R"({"farewell":"See you"})");
    EXPECT_EQ(Bundle::named("Library"), answers.front());
    EXPECT_EQ(Bundle::named("Library")->localizedString("farewell"), "Goodbye");

    // Moving the main bundle drops what was kept: the same name now leads to the new folder and
    // its text.
    writeFile(folder_.path() / "Other" / "Library.bundle" / "Localizable.strings.json", R"({"farewell":"Bye"})");
    Bundle::setMain(folder_.path() / "Other");
    EXPECT_EQ(Bundle::named("Library")->localizedString("farewell"), "Bye");

    // A registration takes over from a bundle found earlier under the same name.
    EXPECT_EQ(Bundle::named("Kept")->bundlePath(), folder_.path() / "Other" / "Kept.bundle");
    Bundle::registerNamed("Kept", ownFolder());
    // The text is the one rewritten above, so the registered bundle reads its table afresh instead
    // of reusing the one kept earlier.
    EXPECT_EQ(Bundle::named("Kept")->localizedString("farewell"), "See you");
}

}  // namespace
}  // namespace platform::foundation
