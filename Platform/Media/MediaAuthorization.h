// The user's answer to the device's camera and photo-library permission prompts. No user sits at this
// device: what the prompt answers is a setting (not granted until set) that tests and the host program
// change.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include "Platform/Media/Export.h"

#include <functional>

namespace platform::media {

enum class MediaCapability { camera, photoLibrary };

class PLATFORM_MEDIA_EXPORT MediaAuthorization {
public:
    MediaAuthorization() = delete;

    // What the prompt for `capability` answers.
    static bool promptAnswer(MediaCapability capability);
    static void setPromptAnswer(MediaCapability capability, bool granted);

    // Asks for `capability`: calls `completion` once, on the global queue, with the prompt's answer.
    static void requestAccess(MediaCapability capability, std::function<void(bool granted)> completion);
};

}  // namespace platform::media
