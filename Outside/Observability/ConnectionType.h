// How the device is connected, as the observability framework records it with its telemetry.
#pragma once

namespace outside::observability {

enum class ConnectionType {
    cellular = 0,
    wifi = 1,
    none = 2,
};

}  // namespace outside::observability
