// What a view controller implements to be shown as a half sheet, with the default behaviour every
// implementer gets: the sheet's frame for a size ratio, the drag rules while its table scrolls, the
// settled-size hook, the header and the initial height. An implementer overrides any requirement; the
// three scroll and touch operations at the end are the defaults an implementer wires to its table and
// its pan recogniser itself (the platform calls whatever delegate is registered).
//
// Thread safety: main thread only.
#pragma once

#include "Drellick/Export.h"
#include "Drellick/Presentable/DrellickPresentationSize.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/ViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class ScrollView;
class TableView;
}  // namespace platform::ui

namespace drellick {

class DrellickHeaderView;

// A presentable that also implements this is told the size at which the sheet has settled.
class DRELLICK_EXPORT DrellickUpdate {
public:
    virtual ~DrellickUpdate() = default;
    virtual void updateSize(DrellickPresentationSize size) = 0;
};

class DRELLICK_EXPORT DrellickPresentable : public platform::ui::ViewController,
                                            public platform::ui::GestureRecognizerDelegate {
public:
    // The sheet's frame when its top edge sits at `ratio` of the view's height from the bottom: x 0,
    // y = H - H x ratio, the view's full width and height (the lower part runs off screen).
    virtual platform::ui::Rect halfSheetFrame(double ratio);
    // Whether a pan must leave the sheet where it is; the default is shouldIgnoreDrag().
    virtual bool shouldIgnoreHalfSheetPaning();
    // The sheet settled at `size`: the table scrolls exactly at full; a DrellickUpdate implementer is told.
    virtual void didChangeToSize(DrellickPresentationSize size);
    // A new header with that title.
    virtual std::shared_ptr<DrellickHeaderView> halfSheetHeaderView(const std::string& title);
    // 51 points.
    virtual double halfSheetHeaderViewHeight();
    // The ratio of the container's height at which the sheet opens; 0.5.
    virtual double halfSheetViewInitialHeight();
    virtual std::string backgroundViewAccessibilityLabel() = 0;
    // True while the content under the finger scrolls, so a pan must not move the sheet.
    virtual bool shouldIgnoreDrag() const = 0;
    virtual void setShouldIgnoreDrag(bool ignore) = 0;
    // The content offset at which the table last came to rest.
    virtual platform::ui::Point lastScrollOffset() const = 0;
    virtual void setLastScrollOffset(platform::ui::Point offset) = 0;
    virtual std::shared_ptr<platform::ui::TableView> table() const = 0;

    // Defaults to wire to the table's scroll delegate: ignore drags while the content is scrolled down,
    // and remember where it came to rest.
    virtual void scrollViewDidScroll(platform::ui::ScrollView& scrollView);
    virtual void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView);
    // A touch in the table of a full sheet whose table rests scrolled down ignores drags; always true.
    bool shouldReceive(platform::ui::GestureRecognizer& recognizer, const platform::ui::Touch& touch) override;
};

}  // namespace drellick
