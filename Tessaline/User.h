// The signed-in user as the host hands it to plugins and services in their platform API.
//
// Thread safety: an immutable value.
#pragma once

#include "Platform/Foundation/URL.h"
#include "Tessaline/Export.h"
#include "Tessaline/Org.h"

#include <optional>
#include <string>
#include <utility>

namespace tessaline {

class TESSALINE_EXPORT User {
public:
    User(std::string userId, Org org, std::string username, std::string displayName,
         std::optional<std::string> firstName, std::optional<platform::foundation::URL> avatarURL)
        : userId_(std::move(userId)),
          org_(std::move(org)),
          username_(std::move(username)),
          displayName_(std::move(displayName)),
          firstName_(std::move(firstName)),
          avatarURL_(std::move(avatarURL)) {}

    // The user's id on the platform.
    const std::string& userId() const { return userId_; }
    const Org& org() const { return org_; }
    // The login name.
    const std::string& username() const { return username_; }
    // The name shown to people.
    const std::string& displayName() const { return displayName_; }
    const std::optional<std::string>& firstName() const { return firstName_; }
    const std::optional<platform::foundation::URL>& avatarURL() const { return avatarURL_; }

private:
    std::string userId_;
    Org org_;
    std::string username_;
    std::string displayName_;
    std::optional<std::string> firstName_;
    std::optional<platform::foundation::URL> avatarURL_;
};

}  // namespace tessaline
