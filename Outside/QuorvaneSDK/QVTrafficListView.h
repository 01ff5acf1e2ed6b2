// The traffic inspector's list screen: one row per recorded request, newest first, with its method and
// status over its URL, and its duration and sizes; "No requests recorded" when there is none.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"
#include "Outside/QuorvaneSDK/QVTrafficRecord.h"
#include "Platform/Declarative/Component.h"

#include <vector>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVTrafficListView : public platform::declarative::Component {
public:
    explicit QVTrafficListView(std::vector<QVTrafficRecord> records) : records(std::move(records)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::vector<QVTrafficRecord> records;
};

}  // namespace outside::quorvanesdk
