// What a host hands to every bar and floating button it creates: three factories, for the appearance, the
// image provider and the presenter provider. Each bar or button calls each factory once, at creation, and
// keeps what it got, so changing a factory (or `shared`) affects only those created afterwards.
//
// shared() is made on first use with the stock appearance and two placeholder factories that end the
// program with a message when they are called: a bar or floating button made from it ends the program at
// its creation, so a host assigns its own factories (or configuration) first.
//
// Thread safety: main thread only (no lock).
#pragma once

#include "Yarrowel/Configuration/YarrowelAppearance.h"
#include "Yarrowel/Configuration/YarrowelImageProvider.h"
#include "Yarrowel/Configuration/YarrowelMoreActionsPresenterProvider.h"
#include "Yarrowel/Export.h"

#include <functional>
#include <memory>

namespace yarrowel {

class YARROWEL_EXPORT YarrowelConfiguration {
public:
    using AppearanceFactory = std::function<std::shared_ptr<YarrowelAppearance>()>;
    using ImageProviderFactory = std::function<std::shared_ptr<YarrowelImageProvider>()>;
    using PresenterProviderFactory = std::function<std::shared_ptr<YarrowelMoreActionsPresenterProvider>()>;

    // Stores the factories; calls none of them.
    YarrowelConfiguration(AppearanceFactory appearance, ImageProviderFactory imageProvider,
                          PresenterProviderFactory presenterProvider);
    YarrowelConfiguration(const YarrowelConfiguration&) = delete;
    YarrowelConfiguration& operator=(const YarrowelConfiguration&) = delete;

    AppearanceFactory appearance;
    ImageProviderFactory imageProvider;
    PresenterProviderFactory presenterProvider;

    static std::shared_ptr<YarrowelConfiguration> shared();
    // Replaces the shared configuration (the old one is released).
    static void setShared(std::shared_ptr<YarrowelConfiguration> configuration);
};

}  // namespace yarrowel
