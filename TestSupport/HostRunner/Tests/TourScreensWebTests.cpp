// Every picture the tour takes shows its screen as a person reads it: texts, never a string table's
// lookup key, and real images, never a placeholder; no lookup of the run misses a text or an image; and
// the screens that once looked unfinished show what they are for where a person looks for it.
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/MissingResources.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Render/Tests/PictureTesting.h"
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
namespace ui = platform::ui;

constexpr double kScreenHeight = 844;

std::string fileText(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// The frames drawn of `kind` whose name starts with `name`.
std::vector<ui::Rect> framesOf(const std::vector<DrawnFrame>& drawn, DrawnFrame::Kind kind, const std::string& name) {
    std::vector<ui::Rect> found;
    for (const DrawnFrame& frame : drawn) {
        if (frame.kind == kind && frame.name.starts_with(name)) found.push_back(frame.rect);
    }
    return found;
}

// What the pictures of the screens that once looked unfinished show: the home's icons loaded, the search
// bar inside the screen's margins, the typed text highlighted in the results, the lifetime and network
// buttons on one line each, the draft's row right under the queue controls.
void expectFinishedScreens(const std::filesystem::path& run, std::map<std::string, std::vector<DrawnFrame>>& pictures) {
    using Kind = DrawnFrame::Kind;
    EXPECT_EQ(fileText(run / "dumps" / "first-tab.txt").find("\" loading"), std::string::npos)
        << "the first tab's picture was taken while an icon loaded";

    const platform::render::testing::Picture list(fileText(run / "screens" / "record-list.png"));
    const auto hint = framesOf(pictures["record-list.png"], Kind::text, "Search offline records");
    ASSERT_FALSE(hint.empty());
    const ui::Color box = ui::Color::rgb255(0xE7, 0xE7, 0xE9);
    const double middle = hint.front().midY();
    EXPECT_FALSE(list.contains({{0, middle}, {8, 1}}, box)) << "the search bar reaches the left edge";
    EXPECT_FALSE(list.contains({{382, middle}, {8, 1}}, box)) << "the search bar reaches the right edge";
    EXPECT_TRUE(list.contains({{16, middle}, {358, 1}}, box));

    const platform::render::testing::Picture search(fileText(run / "screens" / "search.png"));
    EXPECT_TRUE(search.contains({{0, 100}, {390, 600}}, ui::Color::rgb255(0xFF, 0xF0, 0x3F)))
        << "no row shows the typed text highlighted";

    const auto& tools = pictures["tools.png"];
    const auto oneLine = framesOf(tools, Kind::text, "Clear caches");
    ASSERT_EQ(oneLine.size(), 1u);
    for (const std::string button : {"Update lifetimes", "Record", "Clear", "Show log"}) {
        std::vector<ui::Rect> frames;
        for (const DrawnFrame& frame : tools) {
            if (frame.kind == Kind::text && frame.name == button) frames.push_back(frame.rect);
        }
        ASSERT_EQ(frames.size(), 1u) << button;
        EXPECT_LT(frames.front().size.height, oneLine.front().size.height * 1.5) << button << " wraps";
    }

    const auto rows = framesOf(pictures["drafts.png"], Kind::element, "row_");
    ASSERT_FALSE(rows.empty()) << "no draft row drawn";
    EXPECT_LT(rows.front().minY(), kScreenHeight / 3) << "the draft's row stands away from the queue controls";
}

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
        const auto table = platform::foundation::JSON::parse(fileText(it->path()));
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
    expectFinishedScreens(folder.path() / "run", pictures);
    EXPECT_EQ(platform::foundation::missingLocalizationKeyCount(), 0u) << "keys without a text (logged on stderr)";
    EXPECT_EQ(platform::foundation::missingImageCount(), 0u) << "images without a file (logged on stderr)";
}

}  // namespace
}  // namespace testsupport
