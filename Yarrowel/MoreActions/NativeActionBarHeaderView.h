// The more-actions sheet's header: the half-sheet header whose activation by the screen reader is passed
// to its delegate (the sheet), which expands or closes the sheet.
//
// Ownership: the delegate is held weakly. Thread safety: main thread only.
#pragma once

#include "Drellick/Presentable/DrellickHeaderView.h"
#include "Yarrowel/Export.h"

#include <memory>

namespace yarrowel {

class NativeActionBarHeaderView;

class YARROWEL_EXPORT NativeActionBarHeaderViewDelegate {
public:
    virtual ~NativeActionBarHeaderViewDelegate() = default;
    virtual void didSelectHeaderView(NativeActionBarHeaderView& header) = 0;
};

class YARROWEL_EXPORT NativeActionBarHeaderView : public drellick::DrellickHeaderView {
public:
    using DrellickHeaderView::DrellickHeaderView;

    std::weak_ptr<NativeActionBarHeaderViewDelegate> delegate;

    // Tells the delegate, when it is still there; true in every case.
    bool accessibilityActivate() override;
    std::string debugName() const override { return "NativeActionBarHeaderView"; }
};

}  // namespace yarrowel
