/*
 * Checks how the branded bar button style picks its colours and draws its icon. A style is made
 * from a platform API and an image; it looks up the branding service there, takes the three
 * colours at that moment and falls back to defaults when it finds none. The lookOf helper draws a
 * button with the style, presses and releases it through the driver, and returns the text dump and
 * tints to compare. The fixture swaps the process-wide dispatch clock for a manual one and writes
 * small icon files into a temporary folder that serves as the bundle.
 */
#include "Pellimore/Services/BrandingService/BrandingService.h"
#include "Pellimore/Services/BrandingService/QuorvaneBarButtonStyle.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Tests/TemporaryFolder.h"
#include "Tessaline/PlatformAPI.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pellimore {
namespace {

namespace declarative = platform::declarative;
using platform::ui::Color;
using platform::ui::SystemColor;
using tessaline::ServiceIdentifier;

// A 2 x 1 PNG.
constexpr char kIconPNG[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAADklEQVR4nGP4z8AAQg0AD3oDfnfpf5cAAAAASUVORK5CYII=";

// The three colours are easy to tell apart in a dump, where rgb255(0x11, 0x22, 0x33) is printed as
// #112233. None equals a default, so branding and fallback cannot be confused.
const Color kNormal = Color::rgb255(0x11, 0x22, 0x33);
const Color kPressed = Color::rgb255(0x44, 0x55, 0x66);
const Color kDisabled = Color::rgb255(0x77, 0x88, 0x99);

class FixedStyling : public BarButtonStyling {
public:
    FixedStyling(Color normal, Color pressed, Color disabled)
        : normal_(normal), pressed_(pressed), disabled_(disabled) {}
    Color normalColor() const override { return normal_; }
    Color pressedColor() const override { return pressed_; }
    Color disabledColor() const override { return disabled_; }

private:
    Color normal_, pressed_, disabled_;
};

// A branding with or without bar-button colours that counts how often it is asked for them.
class CountingBranding : public BrandingProviding {
public:
    explicit CountingBranding(std::shared_ptr<const BarButtonStyling> styling) : styling_(std::move(styling)) {}
    void applyBranding(std::any) override {}
    std::shared_ptr<const BarButtonStyling> barButtonStyling() override {
        ++asked;
        return styling_;
    }
    int asked = 0;

private:
    std::shared_ptr<const BarButtonStyling> styling_;
};

std::shared_ptr<CountingBranding> brandingWith(Color normal, Color pressed, Color disabled) {
    return std::make_shared<CountingBranding>(std::make_shared<FixedStyling>(normal, pressed, disabled));
}

// A service of the wrong class: registered under the branding identifier, it shows that the lookup
// also depends on the type of what it finds.
class NotBranding : public tessaline::Service {
public:
    void configure(std::shared_ptr<tessaline::PlatformAPI>) override {}
};

std::shared_ptr<tessaline::PlatformAPI> platformAPI(std::shared_ptr<tessaline::ServiceProvider> provider) {
    return std::make_shared<tessaline::PlatformAPI>(
        tessaline::User("005", tessaline::Org("00D", std::nullopt), "u@example.com", "U", std::nullopt, std::nullopt),
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, std::move(provider));
}

// How a bar button drawn by a style looks: its dump, and the tint of what it draws idle and held down.
struct Look {
    std::string dump;
    // Empty when the drawn image has no foreground colour, as with the none symbol.
    std::optional<Color> idle, pressed;
};

class QuorvaneBarButtonStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::dispatch::setClock(clock);
        // Both names get the same picture, since the tests tell icons apart by name and not by
        // pixels. Each stream is a temporary that closes at the end of its statement, so the file
        // is complete before a style draws from it.
        for (const char* name : {"plus", "icon_sync"}) {
            std::ofstream(folder.path() / (std::string(name) + ".png"), std::ios::binary)
                << *platform::foundation::base64Decoded(kIconPNG);
        }
    }
    void TearDown() override {
        // Leftover blocks run while the manual clock is still installed. The reset must follow,
        // because that clock is a member and is about to be destroyed.
        platform::dispatch::MainQueue::drain();
        platform::dispatch::resetClock();
    }

    // The style on a toolbar button titled "Add", rendered, pressed and released through the driver.
    Look lookOf(std::shared_ptr<const QuorvaneBarButtonStyle> style) {
        // The title does not show up in the expected dumps, because the style draws its image in
        // place of the label.
        declarative::Host host(
            declarative::button([] {}, declarative::text("Add")).accessibilityIdentifier("bar").buttonStyle(style));
        declarative::Driver driver(host, clock);
        driver.settle();
        const auto tint = [&] { return driver.style(driver.find("bar").children().front()).foreground; };
        // The dump is taken before the press, so the colour in it is the idle one.
        Look look{driver.dump(), tint(), std::nullopt};
        driver.press(driver.find("bar"));
        look.pressed = tint();
        driver.release(driver.find("bar"));
        EXPECT_EQ(tint(), look.idle);
        return look;
    }

    BrandedBarButtonImage plusIcon() const { return BrandedBarButtonImage::plusIcon("plus", bundle); }
    BrandedBarButtonImage syncIcon(bool disabled) const {
        return BrandedBarButtonImage::syncIcon("icon_sync", bundle, disabled);
    }

    platform::foundation::ManualClock clock;
    // Declared before the bundle, which is made from this folder's path; members are initialised
    // in order of declaration.
    platform::foundation::testing::TemporaryFolder folder;
    std::shared_ptr<const platform::foundation::Bundle> bundle =
        std::make_shared<const platform::foundation::Bundle>(folder.path());
    std::shared_ptr<testsupport::ServiceRegistry> registry =
        std::make_shared<testsupport::ServiceRegistry>();
};

TEST_F(QuorvaneBarButtonStyleTest, WithoutABrandingServiceTheDefaultsApplyAndOnlyTheNoneSymbolIsDrawn) {
    // This branding has colours of its own, so a lookup that accepted version 2 or the lower-case
    // name would show kNormal instead of the default blue.
    const auto branding = std::make_shared<BrandingService>(brandingWith(kNormal, kPressed, kDisabled));
    // How far the lookup gets: no API at all, an API without a provider, or a registry that holds
    // nothing fitting.
    enum class Reach { noPlatformAPI, noServiceProvider, registry };
    struct Case {
        const char* name;
        Reach reach;
        std::optional<ServiceIdentifier> registeredAs;
        std::shared_ptr<tessaline::Service> service;
    };
    const Case cases[] = {
        {"no platform API", Reach::noPlatformAPI, std::nullopt, nullptr},
        {"no service provider", Reach::noServiceProvider, std::nullopt, nullptr},
        {"nothing registered", Reach::registry, std::nullopt, nullptr},
        {"another class under its identifier", Reach::registry, BrandingService::serviceIdentifier(),
         std::make_shared<NotBranding>()},
        {"registered under version 2", Reach::registry, ServiceIdentifier("BrandingService", 2), branding},
        {"registered under a lower-case name", Reach::registry, ServiceIdentifier("brandingservice", 1), branding},
    };
    for (const Case& c : cases) {
        const auto caseRegistry = std::make_shared<testsupport::ServiceRegistry>();
        if (c.registeredAs) {
            caseRegistry->add(*c.registeredAs, c.service);
        }
        const auto api = c.reach == Reach::noPlatformAPI       ? nullptr
                         : c.reach == Reach::noServiceProvider ? platformAPI(nullptr)
                                                               : platformAPI(caseRegistry);
        // Whichever image is asked for, the style holds none instead. The sync icon is passed as
        // disabled, so the image that would use the disabled colour is covered too.
        for (const BrandedBarButtonImage& image : {plusIcon(), syncIcon(true)}) {
            SCOPED_TRACE(std::string(c.name) + (image == plusIcon() ? ", plus icon" : ", sync icon"));
            const auto style = std::make_shared<const QuorvaneBarButtonStyle>(api, image);
            EXPECT_EQ(style->normalColor(), Color::system(SystemColor::blue));
            EXPECT_EQ(style->pressedColor(), Color::white());
            EXPECT_EQ(style->disabledColor(), Color::system(SystemColor::gray));
            EXPECT_EQ(style->brandedBarButtonImage(), BrandedBarButtonImage::none());
            const Look look = lookOf(style);
            EXPECT_EQ(look.dump, "Button [bar] style QuorvaneBarButtonStyle\n  Image \"none\"\n");
            EXPECT_EQ(look.idle, std::nullopt);
            EXPECT_EQ(look.pressed, std::nullopt);
        }
    }
}

TEST_F(QuorvaneBarButtonStyleTest, WithABrandingServiceEachImageIsTintedByItsCaseAndThePressState) {
    registry->add(BrandingService::serviceIdentifier(),
                  std::make_shared<BrandingService>(brandingWith(kNormal, kPressed, kDisabled)));
    const Color blue = Color::system(SystemColor::blue);
    const Color white = Color::white();
    const Color gray = Color::system(SystemColor::gray);
    struct Case {
        const char* name;
        bool withStyling;
        BrandedBarButtonImage image;
        const char* drawn;
        std::optional<Color> idle, pressed;
    };
    // Plus and an allowed sync go from the normal to the pressed colour, while a disallowed sync
    // has the disabled colour in both states. An icon missing from the bundle loses its name in
    // the dump but keeps its frame and tint. Without styling the default colours apply, yet the
    // icon is still drawn: a branding service was found.
    const Case cases[] = {
        // never the disabled colour, whatever the press state
        {"plus", true, plusIcon(), "Image \"plus\" template #112233", kNormal, kPressed},
        {"sync allowed", true, syncIcon(false), "Image \"icon_sync\" template resizable frame(w20, h20) #112233",
         kNormal, kPressed},
        {"sync not allowed", true, syncIcon(true), "Image \"icon_sync\" template resizable frame(w20, h20) #778899",
         kDisabled, kDisabled},
        {"none", true, BrandedBarButtonImage::none(), "Image \"none\"", std::nullopt, std::nullopt},
        {"sync icon missing from its bundle", true, BrandedBarButtonImage::syncIcon("missing", bundle, false),
         "Image template resizable frame(w20, h20) #112233", kNormal, kPressed},
        {"plus, branding without styling", false, plusIcon(), "Image \"plus\" template #007AFF", blue, white},
        {"sync not allowed, branding without styling", false, syncIcon(true),
         "Image \"icon_sync\" template resizable frame(w20, h20) #8E8E93", gray, gray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The registered service is reused from case to case, so its branding has to be set before
        // the style is made; a style does not follow later changes.
        auto service = registry->service<BrandingService>();
        service->setBranding(c.withStyling ? brandingWith(kNormal, kPressed, kDisabled)
                                           : std::make_shared<CountingBranding>(nullptr));
        const auto style = std::make_shared<const QuorvaneBarButtonStyle>(platformAPI(registry), c.image);
        EXPECT_EQ(style->brandedBarButtonImage(), c.image);
        const Look look = lookOf(style);
        EXPECT_EQ(look.dump, std::string("Button [bar] style QuorvaneBarButtonStyle\n  ") + c.drawn + "\n");
        EXPECT_EQ(look.idle, c.idle);
        EXPECT_EQ(look.pressed, c.pressed);
    }
}

TEST_F(QuorvaneBarButtonStyleTest, TheBrandingIsReadOnceWhenTheStyleIsMade) {
    const auto first = brandingWith(kNormal, kPressed, kDisabled);
    const auto service = std::make_shared<BrandingService>(first);
    registry->add(BrandingService::serviceIdentifier(), service);
    const auto before = std::make_shared<const QuorvaneBarButtonStyle>(platformAPI(registry), syncIcon(false));

    const Color replaced = Color::rgb255(0xAA, 0xBB, 0xCC);
    service->setBranding(brandingWith(replaced, replaced, replaced));
    // Drawn after the swap, yet in the old colours, because the style keeps those it read when it
    // was made.
    const Look look = lookOf(before);
    EXPECT_EQ(look.idle, kNormal);
    EXPECT_EQ(look.pressed, kPressed);
    EXPECT_EQ(first->asked, 1) << "drawing, pressing and releasing ask the branding nothing";

    // A branding change reaches a button only through a style made afterwards, like this one.
    const QuorvaneBarButtonStyle after(platformAPI(registry), syncIcon(false));
    EXPECT_EQ(after.normalColor(), replaced);
}

}  // namespace
}  // namespace pellimore
