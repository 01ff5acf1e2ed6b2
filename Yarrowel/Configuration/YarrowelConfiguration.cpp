#include "Yarrowel/Configuration/YarrowelConfiguration.h"

#include <cstdio>
#include <cstdlib>

namespace yarrowel {

namespace {

[[noreturn]] void stop(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

class UnconfiguredImageProvider : public YarrowelImageProvider {
public:
    void image(const platform::foundation::URL&, const std::string&, Completion) override {
        stop("The Yarrowel image provider has not been setup yet");
    }
};

class UnconfiguredPresenterProvider : public YarrowelMoreActionsPresenterProvider {
public:
    std::shared_ptr<platform::ui::ViewController> presenter(NativeActionBarView&) override {
        stop("The Yarrowel more actions presenter provider has not been setup yet");
    }
};

std::shared_ptr<YarrowelConfiguration>& sharedConfiguration() {
    static std::shared_ptr<YarrowelConfiguration> configuration = std::make_shared<YarrowelConfiguration>(
        [] {
            using Colors = YarrowelAppearance::Colors;
            using Fonts = YarrowelAppearance::Fonts;
            return std::make_shared<YarrowelAppearance>(Colors::blue(), Colors::moreActions(), Fonts::moreActions(),
                                                        Colors::actionTitle(), Fonts::actionTitle(),
                                                        Colors::iconBackgroud(), true);
        },
        []() -> std::shared_ptr<YarrowelImageProvider> { return std::make_shared<UnconfiguredImageProvider>(); },
        []() -> std::shared_ptr<YarrowelMoreActionsPresenterProvider> {
            return std::make_shared<UnconfiguredPresenterProvider>();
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
    sharedConfiguration() = std::move(configuration);
}

}  // namespace yarrowel
