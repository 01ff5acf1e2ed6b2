// Turns an action's picture (its image bytes, else an image fetched through the host's provider, else
// nothing) into its pair of icons, square, for the current device: 36 points on a tablet, 32 elsewhere.
//
// Thread safety: call from the main thread (the device is read there); the drawing happens on the calling
// thread when the picture is at hand, else on the thread the image provider calls back on.
#pragma once

#include "Yarrowel/Configuration/YarrowelAppearance.h"
#include "Yarrowel/Configuration/YarrowelImageProvider.h"
#include "Yarrowel/Export.h"
#include "Yarrowel/Images/ActionBarImage.h"
#include "Yarrowel/Models/ActionModel.h"

#include <functional>
#include <memory>

namespace yarrowel {

class YARROWEL_EXPORT ActionBarImageUtil {
public:
    ActionBarImageUtil() = delete;

    // Calls `completion` once with the pair: before returning when the action's bytes decode or there is
    // nothing to fetch, else when the provider answers (key "action_bar_image_key_" + API name), drawing
    // from the empty image when it answers none.
    static void actionBarImage(const ActionModel& action, std::shared_ptr<const YarrowelAppearance> appearance,
                               const std::shared_ptr<YarrowelImageProvider>& imageProvider, double scale,
                               std::function<void(ActionBarImage)> completion);
    // The side of the icons on this device: 36 on a tablet, 32 elsewhere. Main thread.
    static double canvasSide();
};

}  // namespace yarrowel
