// What the offline screens take from the bundles: image assets by name from Quintarel's own bundle (the
// folder registered as "Quintarel", else "Quintarel.bundle" beside the executable), and the texts that
// only the application's main bundle may translate. The ring colours the offline screens share live here
// too.
//
// Thread safety: any thread (bundles are immutable).
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Image.h"
#include "Quintarel/Export.h"

#include <memory>
#include <string>

namespace platform::foundation {
class Bundle;
}

namespace quintarel {

QUINTAREL_EXPORT std::shared_ptr<const platform::foundation::Bundle> packletBundle();

// The image asset `name` of Quintarel's bundle; the empty image when the bundle has none.
QUINTAREL_EXPORT platform::ui::Image packletImage(const std::string& name);

// The arc colour of every offline progress ring: sRGB (69, 198, 90), opaque.
QUINTAREL_EXPORT const platform::ui::Color& packletProgressColor();
// The track colour of every offline progress ring: the kit's gray5.
QUINTAREL_EXPORT const platform::ui::Color& packletTrackColor();

// A text the application may translate: the main bundle's text for `key`, else `key` itself.
QUINTAREL_EXPORT std::string mainBundleText(const std::string& key);

}  // namespace quintarel
