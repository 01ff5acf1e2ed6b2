/*
 * Keeps one configuration in a function-local static, which both shared() and setShared() reach
 * through the same accessor. The stock factories are only stored there; they run when a bar or
 * button calls them.
 */
#include "Yarrowel/Configuration/YarrowelConfiguration.h"

#include <cstdio>
#include <cstdlib>

namespace yarrowel {

namespace {

// Being [[noreturn]] lets the placeholder factories below declare a return type and still end
// without returning a value.
[[noreturn]] void stop(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

// Returns a reference so that setShared() can assign to the slot itself. If setShared() is the
// first call, the stock configuration is still built, then replaced.
std::shared_ptr<YarrowelConfiguration>& sharedConfiguration() {
    static std::shared_ptr<YarrowelConfiguration> configuration = std::make_shared<YarrowelConfiguration>(
        [] {
            using Colors = YarrowelAppearance::Colors;
            using Fonts = YarrowelAppearance::Fonts;
            // Each call makes a new appearance object, so two bars made from this factory hold
            // equal values but not the same object.
            return std::make_shared<YarrowelAppearance>(Colors::blue(), Colors::moreActions(), Fonts::moreActions(),
                                                        Colors::actionTitle(), Fonts::actionTitle(),
                                                        Colors::iconBackgroud(), true);
        },
        // Bars and buttons call every factory when they are made: one made from these ends the program.
        []() -> std::shared_ptr<YarrowelImageProvider> { stop("The Yarrowel image provider has not been setup yet"); },
        []() -> std::shared_ptr<YarrowelMoreActionsPresenterProvider> {
            stop("The Yarrowel more actions presenter provider has not been setup yet");
        });
    return configuration;
}

}  // namespace

YarrowelConfiguration::YarrowelConfiguration(AppearanceFactory appearance, ImageProviderFactory imageProvider,
                                             PresenterProviderFactory presenterProvider)
    : appearance(std::move(appearance)),
      imageProvider(std::move(imageProvider)),
      presenterProvider(std::move(presenterProvider)) {}

std::shared_ptr<YarrowelConfiguration> YarrowelConfiguration::shared() { return sharedConfiguration(); }

void YarrowelConfiguration::setShared(std::shared_ptr<YarrowelConfiguration> configuration) {
    // A bar or button that already called its factories keeps what it got from them.
    sharedConfiguration() = std::move(configuration);
}

}  // namespace yarrowel
