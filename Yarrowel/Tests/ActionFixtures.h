// Shared pieces of Yarrowel's tests: actions, a host (data source and delegate), image and presenter
// providers, and a bar made from them.
#pragma once

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UI/GraphicsImageRenderer.h"
#include "Platform/UI/ImageCodec.h"
#include "Platform/UI/ViewController.h"
#include "Yarrowel/ActionBar/NativeActionBarHostInterfaces.h"
#include "Yarrowel/ActionBar/NativeActionBarView.h"
#include "Yarrowel/Configuration/YarrowelConfiguration.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace yarrowel {

// Fills the fields the tests rarely vary: an empty context, no target object or id, and no icon
// height. The icon width is 16 unless the caller passes nullopt, which matters when the encoded
// fields are compared.
inline ActionModel action(std::string apiName, std::optional<std::string> label,
                          std::optional<std::string> imageData = std::nullopt,
                          std::optional<std::string> iconUrl = std::nullopt,
                          std::optional<std::string> primaryColor = std::nullopt,
                          std::optional<int64_t> iconWidth = 16) {
    std::optional<platform::foundation::URL> url;
    if (iconUrl) url = platform::foundation::URL::fromString(*iconUrl);
    // apiName is copied, not moved, because the same call reads it again for the ".dev" name and
    // the order in which arguments are evaluated is unspecified. So action("a", "b") has the
    // devNameOrId "a.dev".
    return ActionModel(std::move(url), apiName, std::move(label), std::move(primaryColor), std::move(imageData), "",
                       std::nullopt, apiName + ".dev", std::nullopt, iconWidth, std::nullopt);
}

// A PNG of `side` x `side` pixels filled with an opaque colour.
inline std::string solidPNG(int side, platform::ui::Color color) {
    auto image = platform::ui::GraphicsImageRenderer({double(side), double(side)}, 1).image([&](auto& context) {
        context.setFillColor(color);
        context.fill({{0, 0}, {double(side), double(side)}});
    });
    return platform::ui::ImageCodec::encodePNG(*image);
}

// The host: its actions, and the picks it was told of.
class ActionHost : public NativeActionBarViewDataSource, public NativeActionBarViewDelegate {
public:
    // Inside the initializer's parentheses `actions` is the parameter, outside them the field.
    explicit ActionHost(std::vector<ActionModel> actions = {}) : actions(std::move(actions)) {}

    int numberOfActions() override { return int(actions.size()); }
    bool isEmpty() override { return actions.empty(); }
    std::optional<ActionModel> modelForIndex(int index) override {
        if (index < 0 || index >= int(actions.size())) return std::nullopt;
        return actions[index];
    }
    std::vector<ActionModel> actionModels() override { return actions; }
    // Keeps the bare index without a range check, so a test sees exactly what the bar sent.
    void didSelectAction(int index) override { picks.push_back(index); }

    std::vector<ActionModel> actions;
    std::vector<int> picks;
};

// Answers every request with `image` (none when unset), at once or from another thread; records the keys.
class FakeImageProvider : public YarrowelImageProvider {
public:
    void image(const platform::foundation::URL& url, const std::string& cacheKey, Completion completion) override {
        {
            // The lock covers only the recording and is released before the completion runs. A
            // completion that calls image() or keys() again would otherwise deadlock on this
            // non-recursive mutex.
            std::lock_guard lock(mutex);
            requests.push_back(cacheKey);
            urls.push_back(url.absoluteString());
        }
        if (!fromAnotherThread) {
            completion(answer);
            return;
        }
        // The completion runs on a new thread, but join() waits for it, so it has finished when
        // image() returns, just as in the direct case. A completion that waits for the calling
        // thread would therefore hang.
        std::thread([completion = std::move(completion), answer = answer] { completion(answer); }).join();
    }
    std::vector<std::string> keys() {
        // Returns a copy made under the lock, so the caller can read it while further requests
        // come in.
        std::lock_guard lock(mutex);
        return requests;
    }

    // This and the flag below are read outside the lock, so set them before requests can come from
    // other threads.
    std::optional<platform::ui::Image> answer;
    bool fromAnotherThread = false;
    std::mutex mutex;
    // The two lists grow together under the lock: requests[i] and urls[i] belong to the same call.
    std::vector<std::string> requests, urls;
};

class FakePresenterProvider : public YarrowelMoreActionsPresenterProvider {
public:
    std::shared_ptr<platform::ui::ViewController> presenter(NativeActionBarView&) override {
        // Counts the request even when the controller is gone and null is returned.
        ++asked;
        return controller.lock();
    }
    std::weak_ptr<platform::ui::ViewController> controller;
    int asked = 0;
};

inline std::shared_ptr<YarrowelConfiguration> configuration(
    std::shared_ptr<YarrowelImageProvider> images, std::shared_ptr<YarrowelMoreActionsPresenterProvider> presenters,
    bool showBottomBorder = true) {
    // The configuration takes factories, not objects. The appearance is built anew on each call of
    // its factory, while the other two return the same captured provider, which lives at least as
    // long as the configuration holds the lambda.
    return std::make_shared<YarrowelConfiguration>(
        [showBottomBorder] {
            using Colors = YarrowelAppearance::Colors;
            using Fonts = YarrowelAppearance::Fonts;
            return std::make_shared<YarrowelAppearance>(Colors::blue(), Colors::moreActions(), Fonts::moreActions(),
                                                        Colors::actionTitle(), Fonts::actionTitle(),
                                                        Colors::iconBackgroud(), showBottomBorder);
        },
        [images] { return images; }, [presenters] { return presenters; });
}

inline std::shared_ptr<NativeActionBarView> makeBar(const YarrowelConfiguration& configuration,
                                                    platform::ui::Rect frame = {{0, 0}, {400, 73}}) {
    // The factories must be set by now: as the death tests show, making a bar from a configuration
    // without them ends the program.
    return platform::ui::make<NativeActionBarView>(frame, configuration);
}

}  // namespace yarrowel
