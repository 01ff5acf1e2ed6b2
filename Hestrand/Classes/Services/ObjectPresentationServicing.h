// The requests of the object metadata service. Answers always come through the completion, exactly
// once, on the thread that produced the last value (never moved to the main queue): the presentation
// requests answer later on another thread; the layout requests answer before they return when every
// layout is cached.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Hestrand/Classes/Models/ObjectCompactLayoutInfo.h"
#include "Hestrand/Classes/Models/ObjectLayoutInfo.h"
#include "Hestrand/Classes/Models/ObjectPresentationInfo.h"
#include "Hestrand/Export.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hestrand {

class HESTRAND_EXPORT ObjectPresentationServicing {
public:
    using PresentationCompletion = std::function<void(std::map<std::string, ObjectPresentationInfo>)>;
    using LayoutCompletion = std::function<void(std::optional<std::map<std::string, ObjectLayoutInfo>>)>;
    using CompactLayoutCompletion = std::function<void(std::optional<std::map<std::string, ObjectCompactLayoutInfo>>)>;

    virtual ~ObjectPresentationServicing() = default;

    // Keyed by the ids as passed in (record ids or list-view ids); ids without an object description
    // have no entry.
    virtual void objectPresentationInfoForIds(const std::vector<std::string>& ids,
                                              PresentationCompletion completion) = 0;
    // Keyed by the object API names as passed in; unknown names have no entry.
    virtual void objectPresentationInfoForApiNames(const std::vector<std::string>& apiNames,
                                                   PresentationCompletion completion) = 0;
    // Keyed by each layout's `objectType` (a later layout replaces an earlier one of the same type).
    virtual void objectLayoutInfoForApiNames(const std::vector<std::string>& apiNames, LayoutCompletion completion) = 0;
    virtual void objectCompactLayoutInfoForApiNames(const std::vector<std::string>& apiNames,
                                                    CompactLayoutCompletion completion) = 0;
};

}  // namespace hestrand
