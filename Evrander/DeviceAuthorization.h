// The device's authorisation statuses for the capabilities bridge plugins ask about, as raw platform
// values (0 not determined, 1 restricted, 2 denied, 3 authorised, 4 when in use or limited).
//
// Location comes from the location services (Platform/Location). Calendar events, camera, contacts and
// the photo library have no device behind them here: their statuses are settings (not determined until
// set) that tests and the host program change.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include "Evrander/CumulexPermissionCheck.h"
#include "Evrander/Export.h"

namespace evrander {

class EVRANDER_EXPORT DeviceAuthorization {
public:
    DeviceAuthorization() = delete;

    static int status(PermissionType type);
    // Sets the status; for location it sets the authorisation of the standard location services.
    static void setStatus(PermissionType type, int status);
};

}  // namespace evrander
