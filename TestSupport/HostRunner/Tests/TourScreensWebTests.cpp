// Every picture the tour takes shows its screen as a person reads it: texts, never a string table's
// lookup key, and real images, never a placeholder; no lookup of the run misses a text or an image.
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/MissingResources.h"
#include "Platform/Render/Renderer.h"
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/Tests/RunnerTestSupport.h"
#include "TestSupport/HostRunner/WindowScreens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {
namespace {

using platform::render::DrawnFrame;

// The keys of every string table in the tree whose text is not the key itself: shown, such a key means
// its text was not looked up or not found.
std::set<std::string> lookupKeys() {
    std::set<std::string> keys;
    const std::filesystem::path root(PROJECT_SOURCE_DIR);
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == ".git" || name.starts_with("build"))) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !name.ends_with(".strings.json")) continue;
        std::ifstream file(it->path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto table = platform::foundation::JSON::parse(text);
        for (const auto& [key, value] : table.items()) {
            if (!value.is_string() || value.get<std::string>() != key) keys.insert(key);
        }
    }
    return keys;
}

TEST(TourScreens, EveryPictureShowsTextsNotKeysAndNoPlaceholder) {
    const testing::TestDeadline deadline;
    TemporaryDataRoot folder{"TourScreens."};
    std::map<std::string, std::vector<DrawnFrame>> pictures;
    WindowScreens::observePictures([&](const std::filesystem::path& file, const std::vector<DrawnFrame>& drawn) {
        pictures[file.filename().string()] = drawn;
    });
    std::ostringstream output;
    {
        EntryRunner::Options options{folder.path() / "run", 20, true, {}, {}};
        options.deadline = deadline.at();
        EntryRunner runner(std::move(options), output);
        try {
            runner.startUp();
            runner.tour();
            runner.finish();
        } catch (const RunFailure& failure) {
            ADD_FAILURE() << failure.step() << ": " << failure.what() << "\n" << output.str();
        }
    }
    WindowScreens::observePictures({});

    for (const std::string expected : {"first-tab.png", "home.png", "record-list.png", "record-page.png", "search.png", "record-types.png", "records.png",
                                       "records-quick-actions.png", "tools.png", "profile-menu.png", "settings.png",
                                       "console.png", "drafts.png"}) {
        EXPECT_TRUE(pictures.count(expected)) << "not pictured: " << expected << "\n" << output.str();
    }
    const auto keys = lookupKeys();
    ASSERT_FALSE(keys.empty()) << "no string table found";
    for (const auto& [picture, drawn] : pictures) {
        SCOPED_TRACE(picture);
        size_t texts = 0;
        for (const DrawnFrame& frame : drawn) {
            if (frame.kind == DrawnFrame::Kind::placeholder) ADD_FAILURE() << "a placeholder for " << frame.name;
            if (frame.kind != DrawnFrame::Kind::text) continue;
            ++texts;
            if (keys.count(frame.name)) ADD_FAILURE() << "a lookup key shown as text: " << frame.name;
        }
        EXPECT_GT(texts, 0u) << "a picture without a text";
    }
    EXPECT_EQ(platform::foundation::missingLocalizationKeyCount(), 0u) << "keys without a text (logged on stderr)";
    EXPECT_EQ(platform::foundation::missingImageCount(), 0u) << "images without a file (logged on stderr)";
}

}  // namespace
}  // namespace testsupport
