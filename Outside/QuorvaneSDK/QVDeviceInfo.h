// What the device says about itself: the hardware platform identifier the SDK reports, the model name
// and the operating system version.
//
// Defaults come from the machine (uname): the platform identifier is "linux-" and the hardware name
// ("linux-x86_64"), the model "Linux", the system version the kernel release. A host or a test may replace each; setting the
// platform identifier to nothing makes it absent.
//
// Thread safety: all functions may be called from any thread at the same time.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <optional>
#include <string>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVDeviceInfo {
public:
    QVDeviceInfo() = delete;

    static std::optional<std::string> platform();
    static std::string model();
    static std::string systemVersion();

    static void setPlatform(std::optional<std::string> platform);
    static void setModel(std::string model);
    static void setSystemVersion(std::string version);
    // Back to the machine's values.
    static void reset();

    // Whether the UI layer's current device is a tablet (its idiom is pad); a phone unless set there.
    // REQUIRES: the main thread (the UI layer's application object lives there).
    static bool currentDeviceIsIPad();
};

}  // namespace outside::quorvanesdk
