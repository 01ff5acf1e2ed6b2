// What a host implements for the action bar, the more-actions sheet and the floating button: the actions
// (data source), the pick (delegate, told an index into actionModels()) and the bar's layout passes
// (onboarding delegate). The bar, sheet and button hold their implementations weakly.
//
// Thread safety: called on the main thread.
#pragma once

#include "Yarrowel/Export.h"
#include "Yarrowel/Models/ActionModel.h"

#include <optional>
#include <vector>

namespace yarrowel {

class YARROWEL_EXPORT NativeActionBarViewDataSource {
public:
    virtual ~NativeActionBarViewDataSource() = default;
    virtual int numberOfActions() = 0;
    // True exactly when numberOfActions() is 0.
    virtual bool isEmpty() = 0;
    // The action at 0 ... count - 1, or nothing.
    virtual std::optional<ActionModel> modelForIndex(int index) = 0;
    // numberOfActions() records, in order.
    virtual std::vector<ActionModel> actionModels() = 0;
};

class YARROWEL_EXPORT NativeActionBarViewDelegate {
public:
    virtual ~NativeActionBarViewDelegate() = default;
    virtual void didSelectAction(int index) = 0;
};

class YARROWEL_EXPORT NativeActionBarOnboardingDelegate {
public:
    virtual ~NativeActionBarOnboardingDelegate() = default;
    virtual void nativeActionBarHeightHasChanged() = 0;
};

}  // namespace yarrowel
