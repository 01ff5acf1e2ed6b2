// The console's cache browsers: resource keys with the manifest first, module definitions with search,
// icons and locale badges, binary records with expiry and previews only for real PNG and JPEG bytes.
#include "Corvessa/Common/ToJSONString.h"
#include "Corvessa/Console/Views/BinaryDataCacheView.h"
#include "Corvessa/Console/Views/BinaryDataDetailView.h"
#include "Corvessa/Console/Views/CacheItemContentView.h"
#include "Corvessa/Console/Views/ModuleCacheView.h"
#include "Corvessa/Console/Views/ResourceCacheView.h"
#include "Corvessa/Tests/ConsoleScreenTestSupport.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Platform/UI/ImageCodec.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"
#include "TestSupport/TestImages.h"

#include <gtest/gtest.h>

namespace corvessa {
namespace {

namespace d = platform::declarative;
namespace ui = platform::ui;
using platform::foundation::Date;

class ConsoleCacheScreenTest : public testing::ConsoleScreenTest {
protected:
    // Builds a new view over the given store on every call. Tests call it again after changing the
    // store, since an open screen need not show later changes.
    template <class View, class... A>
    void browse(A&&... arguments) {
        show(d::navigationStack(d::component<View>(std::forward<A>(arguments)...)));
    }
    // The text of each list row, in order.
    std::vector<std::string> rows() {
        auto driver = ui();
        std::vector<std::string> texts;
        const auto lists = driver.findAll(d::ElementKind::list);
        // A screen without a list gives the same empty result as a list without rows, so tests
        // that need the difference check the title as well.
        if (lists.empty()) return texts;
        // A row's text joins all its parts, such as a specifier and its badge:
        // "@quorvane/label/common EN-US".
        for (const auto& row : lists.front().children()) texts.push_back(driver.text(row));
        return texts;
    }
    d::ElementHandle row(const std::string& text) { return testing::rowOf(ui().findText(text)); }
    // A row leads to a detail screen when the row element itself is a navigation link; a plain row
    // is of another kind.
    bool opens(const d::ElementHandle& row) { return row.element().kind() == d::ElementKind::navigationLink; }
};

// Walks one store through three states: flags alone, resources with a valid manifest, and a
// manifest that cannot be decoded. The screen is opened anew for each.
TEST_F(ConsoleCacheScreenTest, ResourcesListTheManifestFirstAsPrettyJSONAndHideTheFlags) {
    auto resources = storePair();
    auto store = resources->productionCache();
    EXPECT_TRUE(ResourceCacheView(resources).resources().empty()) << "only the role flag";
    // A second internal flag. It must not count as a resource either, so the screen still reports
    // an empty cache.
    store->setValue("true", "isUpdateReady");
    browse<ResourceCacheView>(resources);
    EXPECT_TRUE(shows("Cache is empty."));
    EXPECT_EQ(ui().navigationTitle(), std::nullopt);

    // Added out of order and in mixed case, so the expected rows show real sorting: "Z.css" comes
    // before "a.css" because upper-case letters sort first.
    for (const char* key : {"https://h/vwr/res/b.js", "https://h/vwr/res/Z.css", "https://h/vwr/res/a.css"}) {
        store->setValue("body", key);
    }
    store->setValue(testsupport::WebRuntimeApp::fixture().manifestJSON, "manifest");
    browse<ResourceCacheView>(resources);
    // By plain order "manifest" would come last, after the "https" keys, so its first place is a
    // special case.
    EXPECT_EQ(rows(), (std::vector<std::string>{"manifest", "https://h/vwr/res/Z.css", "https://h/vwr/res/a.css",
                                                "https://h/vwr/res/b.js"}));
    EXPECT_EQ(ui().navigationTitle(), "Resource Cache");
    EXPECT_FALSE(opens(row("https://h/vwr/res/a.css")));
    ui().tap(row("manifest"));
    EXPECT_EQ(ui().navigationTitle(), "Manifest");
    // Using at(0) makes the test fail with an exception if the tap did not open the content view.
    const auto json = ui().text(ui().findComponents<CacheItemContentView>().at(0));
    // A line break followed by two blanks before a key occurs in indented JSON but not in the
    // compact form.
    EXPECT_NE(json.find("\n  \"applicationVersion\""), std::string::npos) << json;
    EXPECT_NE(json.find("/vwr/"), std::string::npos);
    EXPECT_EQ(json.find("\\/"), std::string::npos) << "slashes are written plainly";

    // Valid JSON, but not a manifest: the key must stay listed, without a detail screen to open.
    store->setValue("{\"not\": \"a manifest\"}", "manifest");
    browse<ResourceCacheView>(resources);
    EXPECT_FALSE(opens(row("manifest"))) << "an undecodable manifest is a plain row";
}

class ModuleCacheScreenTest : public ConsoleCacheScreenTest {
protected:
    // Writes a definition as the cache holds it: the module's URL is the key and the definition's
    // JSON is the value. The specifier comes from the JSON, so two URLs may share one.
    void store(const std::string& url, const std::string& specifier, const std::string& code = "code") {
        ModuleDefinition definition{specifier, "1", std::nullopt, ModuleDefinition::Format::amd, false, code};
        modules->productionCache()->setValue(toJSONString(definition), url);
    }
    void SetUp() override {
        // The locale is part of the URL, as in "/l/en-us/", not of the definition. The two
        // "common" entries differ in nothing else, and "nolocale" has no such segment.
        store("https://h/vwr/v58.0/mp/app%2Fmain", "app/main", "define('app/main')");
        store("https://h/vwr/v58.0/l/en-us/mp/label", "@quorvane/label/common");
        store("https://h/vwr/v58.0/l/fr-fr/mp/label", "@quorvane/label/common");
        store("https://h/vwr/v58.0/mp/nolocale", "@quorvane/label/root");
        store("https://h/vwr/v58.0/mp/z", "Zeta/Ünïcode");
        auto production = modules->productionCache();
        // Marks two modules as roots, one of them a label, so that the root icon can be checked
        // against the label icon.
        production->saveRootModules({"app/main", "@quorvane/label/root"}, std::nullopt);
        // This entry and the next two must not become rows: an internal map, a value that is no
        // JSON, and a key that is no URL.
        production->setValue("{}", "specifierURLMap");
        production->setValue("not json", "https://h/vwr/v58.0/mp/broken");
        production->setValue("x", "not a url");
    }
    // Initialised when the fixture is constructed, which is before SetUp fills it.
    std::shared_ptr<DuoCacheStore> modules = storePair();
};

// Rows are sorted by specifier, with "@" before "Z" before "a", and the two equal specifiers
// follow in locale order. Labels carry a badge, "NONE" when the URL has no locale; other modules
// carry none.
TEST_F(ModuleCacheScreenTest, DefinitionsAreListedBySpecifierWithTheirIconsAndLocaleBadges) {
    browse<ModuleCacheView>(modules);
    EXPECT_EQ(ui().navigationTitle(), "Module Cache");
    EXPECT_EQ(rows(), (std::vector<std::string>{"@quorvane/label/common EN-US", "@quorvane/label/common FR-FR",
                                                "@quorvane/label/root NONE", "Zeta/Ünïcode", "app/main"}));
    const ModuleCacheView view(modules);
    const struct {
        const char* specifier;
        const char* symbol;
        // Empty means the icon must have no tint at all.
        std::optional<ui::SystemColor> tint;
    } icons[] = {
        {"app/main", "asterisk.circle.fill", ui::SystemColor::yellow},
        {"@quorvane/label/root", "asterisk.circle.fill", ui::SystemColor::yellow},
        {"@quorvane/label/common", "character.textbox", ui::SystemColor::blue},
        {"Zeta/Ünïcode", "doc.plaintext", std::nullopt},
    };
    // Being a root outranks being a label: "@quorvane/label/root" gets the yellow asterisk, not
    // the blue text box.
    for (const auto& c : icons) {
        const auto icon = view.moduleIcon(c.specifier);
        EXPECT_EQ(icon.name(), c.symbol) << c.specifier;
        EXPECT_EQ(icon.tint(), c.tint ? std::optional(ui::Color::system(*c.tint)) : std::nullopt) << c.specifier;
    }
    ui().tap(row("app/main"));
    EXPECT_EQ(ui().navigationTitle(), "Module Code");
    EXPECT_TRUE(shows("define('app/main')"));
}

// Case is ignored beyond ASCII, so "üNÏ" finds "Zeta/Ünïcode". The typed text is not trimmed:
// "main " with its trailing blank finds nothing. An empty search shows every module again.
TEST_F(ModuleCacheScreenTest, SearchIgnoresLetterCaseKeepsBlanksAndReadsTheStoreOnce) {
    const struct {
        const char* typed;
        std::vector<std::string> shown;
    } cases[] = {
        {"APP/", {"app/main"}},
        {"üNÏ", {"Zeta/Ünïcode"}},
        {"label/", {"@quorvane/label/common EN-US", "@quorvane/label/common FR-FR", "@quorvane/label/root NONE"}},
        {"main ", {}},
        {"",
         {"@quorvane/label/common EN-US", "@quorvane/label/common FR-FR", "@quorvane/label/root NONE", "Zeta/Ünïcode",
          "app/main"}},
    };
    for (const auto& c : cases) {
        // A new screen for each row, so no earlier search text carries over.
        browse<ModuleCacheView>(modules);
        ui().search(c.typed);
        EXPECT_EQ(rows(), c.shown) << c.typed;
    }
    // Stored after the screen opened: keystrokes filter what it read then.
    store("https://h/vwr/v58.0/mp/late", "app/late");
    // The screen is still the one opened for the last row, before "app/late" was stored, so a
    // match here would mean that typing reads the store again.
    ui().search("late");
    EXPECT_TRUE(rows().empty());
}

class BinaryCacheScreenTest : public ConsoleCacheScreenTest {
protected:
    void record(const std::string& key, std::string bytes, const std::string& mimeType, Date expiry) {
        // Stores the record's JSON under the key unchecked, which lets tests pair bytes with a
        // MIME type that does not fit them.
        cache->setValue(toJSONString(BinaryData(std::move(bytes), mimeType, expiry, false)), key);
    }
    // The preview image of the open detail screen, if any.
    bool showsPreview() {
        for (const auto& image : ui().findAll(d::ElementKind::image)) {
            // Symbols such as the clock are image elements too, so only an image with a bitmap
            // counts as a preview.
            if (image.element().spec<d::ImageSpec>().image.hasBitmap()) return true;
        }
        return false;
    }
    // Empty both when there is no clock and when the clock has no tint; either way a comparison
    // with red or green fails.
    std::optional<ui::Color> clockTint() {
        for (const auto& image : ui().findAll(d::ElementKind::image)) {
            const auto& shown = image.element().spec<d::ImageSpec>().image;
            if (shown.name() == "clock.fill") return shown.tint();
        }
        return std::nullopt;
    }
    std::shared_ptr<testing::InMemoryKeyValueStore> cache =
        std::make_shared<testing::InMemoryKeyValueStore>("BinaryCache");
};

TEST_F(BinaryCacheScreenTest, KeysInCanonicalOrderAndAnAllUndecodableStoreStillShowsTheList) {
    browse<BinaryDataCacheView>(cache);
    EXPECT_TRUE(shows("Cache is empty."));
    EXPECT_EQ(ui().navigationTitle(), std::nullopt);

    // The store is not empty but nothing in it decodes: the screen shows its title and a list
    // without rows, not the "Cache is empty." text.
    cache->setValue("not a record", "https://h/broken");
    browse<BinaryDataCacheView>(cache);
    EXPECT_EQ(ui().navigationTitle(), "Binary Data Cache");
    EXPECT_TRUE(rows().empty());

    const auto later = scope.clock().now().addingSeconds(60);
    // The last two keys are canonically equivalent spellings of one letter, decomposed and
    // precomposed. They are still separate keys, so each must keep its own row.
    for (const char* key : {"b", "a", "C", "e\u0301", "\u00e9"}) record(key, "x", "text/plain", later);
    browse<BinaryDataCacheView>(cache);
    EXPECT_EQ(rows(), (std::vector<std::string>{"C", "a", "b", "e\u0301", "\u00e9"}));
}

TEST_F(BinaryCacheScreenTest, DetailsShowExpiryAtAndAfterNowAndPreviewOnlyRealPNGAndJPEG) {
    // All expiries derive from this one reading of the scope's clock, which makes the boundary
    // exact: a record expiring at "now" is not expired, one expiring 0.001 s earlier is.
    const auto now = scope.clock().now();
    const auto png = testsupport::kTwoByThreePNG;
    // Encoded from the decoded PNG, which gives genuine JPEG bytes without a second test image.
    const auto jpeg = ui::ImageCodec::encodeJPEG(*ui::ImageCodec::decode(png), 0.9);
    // The length is passed because the data contains zero bytes: without it the string would end
    // at the first one, after 7 of the 43 bytes.
    const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00"
        "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
        43);
    const struct {
        const char* key;
        std::string bytes;
        const char* mimeType;
        Date expiry;
        // A preview needs bytes that match the declared type, and that type has to be exactly
        // "image/png" or "image/jpeg". JPEG bytes labelled PNG, "IMAGE/PNG", plain text and GIF
        // data under either label show none.
        bool expired, preview;
    } cases[] = {
        {"https://h/png", png, "image/png", now, false, true},
        {"https://h/jpeg", jpeg, "image/jpeg", now.addingSeconds(-0.001), true, true},
        {"https://h/gif", gif, "image/gif", now.addingSeconds(1), false, false},
        {"https://h/jpeg-as-png", jpeg, "image/png", now, false, false},
        {"https://h/png-upper", png, "IMAGE/PNG", now, false, false},
        {"https://h/no-image", "not an image", "image/png", now, false, false},
        {"https://h/gif-as-png", gif, "image/png", now, false, false},
    };
    // Every record is stored before the list opens, since the loop below taps all its rows in that
    // one list.
    for (const auto& c : cases) record(c.key, c.bytes, c.mimeType, c.expiry);
    browse<BinaryDataCacheView>(cache);
    for (const auto& c : cases) {
        ui().tap(row(c.key));
        auto driver = ui();
        EXPECT_EQ(driver.navigationTitle(), "Data Details") << c.key;
        // The "(expired)" text is present in both cases and is hidden by opacity 0, so finding it
        // would prove nothing by itself.
        EXPECT_EQ(driver.findText("(expired)").element().modifier<d::Opacity>()->value, c.expired ? 1 : 0) << c.key;
        EXPECT_EQ(clockTint(), ui::Color::system(c.expired ? ui::SystemColor::red : ui::SystemColor::green)) << c.key;
        // The size is shown as the text a BinaryData derives for itself, so an equal record is
        // built here to supply it.
        EXPECT_TRUE(shows(std::string(c.mimeType) + " " + BinaryData(c.bytes, c.mimeType, c.expiry, false).size));
        EXPECT_EQ(showsPreview(), c.preview) << c.key;
        // Returns to the list; without it the next row could not be tapped.
        driver.back();
    }
}

}  // namespace
}  // namespace corvessa
