// Whether a geofence event is an entry or an exit.
//
// Thread safety: a value type.
#pragma once

namespace zarneth {

enum class NotificationMode { entry, exit };

}  // namespace zarneth
