// The "testharness/rebootstrap" screen: one button that rebootstraps the runtime at once (no confirmation).
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Tarvelle/Export.h"

#include <memory>

namespace tarvelle {

class VSDKModel;

class TARVELLE_EXPORT RebootstrapView : public platform::declarative::Component {
public:
    explicit RebootstrapView(std::shared_ptr<VSDKModel> vsdkModel) : vsdkModel(std::move(vsdkModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::shared_ptr<VSDKModel> vsdkModel;
};

}  // namespace tarvelle
