// Why a local notification request was not accepted.
//
// Thread safety: immutable.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Notifications/Export.h"

#include <string>

namespace platform::notifications {

class PLATFORM_NOTIFICATIONS_EXPORT NotificationError : public foundation::Error {
public:
    enum class Code { notAuthorized, invalidRequest };

    explicit NotificationError(Code code) : code_(code) {}

    Code code() const { return code_; }
    std::string description() const override;

private:
    Code code_;
};

}  // namespace platform::notifications
