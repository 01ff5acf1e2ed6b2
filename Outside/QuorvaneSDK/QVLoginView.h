// The SDK's login screen: server address, user name and password fields, the message of a failed
// attempt, and the "Log In" button (disabled while an attempt is under way). Accessibility identifiers:
// "login.server", "login.username", "login.password", "login.message", "login.submit".
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVLoginModel.h"
#include "Platform/Declarative/Component.h"

#include <memory>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVLoginView : public platform::declarative::Component {
public:
    explicit QVLoginView(std::shared_ptr<QVLoginModel> model) : model(std::move(model)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::shared_ptr<QVLoginModel> model;
};

}  // namespace outside::quorvanesdk
