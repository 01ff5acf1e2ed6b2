// The loading skeletons' shared pulse, stub records and builders: bars, an icon square, the row skeleton
// that record rows and timed rows draw for a placeholder record, and the landing page skeleton the page
// host shows while a page loads.
//
// Pulse: a skeleton takes its opacity from `opaqueValue` and animates each change with ANIMATION(); it
// sets the value to END_ANIMATION_VALUE when it comes on screen and back to BEGIN_ANIMATION_VALUE when it
// leaves, so, the animation repeating and reversing, it swings between 1.0 and 0.2 while shown. Rows share
// `shared()`, so all their skeletons pulse together; the page host makes its own instance.
//
// A placeholder record is one whose recordId is the empty text (createStubRecord).
//
// Thread safety: main thread (views read and write `opaqueValue` while they are built and shown);
// shared() may be first called from any thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/ModifierValues.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::declarative {
class BuildContext;
}

namespace ravensel {

class RAVENSEL_EXPORT StencilUtilities : public platform::reactive::ObservableObject {
public:
    // A bar's width; rawValue() gives it in points.
    enum class StencilSize { small, medium, mediumLarge, large };
    // 80, 122, 144 or 244.
    static double rawValue(StencilSize size);
    // The size whose width is exactly `width`; nothing for any other width.
    static std::optional<StencilSize> stencilSize(double width);

    // The two ends of the pulse.
    static constexpr double BEGIN_ANIMATION_VALUE = 1.0;
    static constexpr double END_ANIMATION_VALUE = 0.2;

    // Ease-out over 1.2 seconds, repeated forever, reversing.
    static platform::declarative::AnimationSpec ANIMATION();

    // The instance that rows and lists share; made once, on first use.
    static const std::shared_ptr<StencilUtilities>& shared();

    // `skeleton` pulsing with `utils`, the way every skeleton pulses: its opacity is utils->opaqueValue,
    // each change animated with ANIMATION(); coming on screen it sets END_ANIMATION_VALUE, leaving it
    // BEGIN_ANIMATION_VALUE. The body that calls it observes `utils`.
    static platform::declarative::Element pulsing(platform::declarative::Element skeleton,
                                                  const std::shared_ptr<StencilUtilities>& utils,
                                                  platform::declarative::BuildContext& ctx);

    // A placeholder record: empty recordId and objectType, no icon, no display columns or fields, and
    // `fieldMap`, or, only when none is given, "mainField", "subField1" and "subField2" all "Dummy".
    static RecordRepresentation createStubRecord(std::optional<std::map<std::string, std::string>> fieldMap = std::nullopt);

    StencilUtilities();

    // A row skeleton: a horizontal stack (spacing 16) of an icon square when `showIcon`, then bars of
    // `sizes` from top to bottom, 8 high, the second and later each `spacing[i]` below the one above.
    // An empty stack, icon left out too, unless `spacing` has exactly one element fewer than `sizes`.
    platform::declarative::Element makeStencil(const std::vector<StencilSize>& sizes, const std::vector<int>& spacing,
                                               bool showIcon) const;
    // The skeleton of a landing page: a scroll view holding an offline-records card and two list cards of
    // five placeholder record rows each, over "#F3F2F2" that extends under the safe areas; identifier
    // "CardStencil".
    platform::declarative::Element makeLandingPageStencil() const;

    platform::reactive::Published<double> opaqueValue{*this, BEGIN_ANIMATION_VALUE};

private:
    platform::declarative::Element GenericList(int size) const;
    platform::declarative::Element GenericListCard() const;

    const RecordRepresentation dummyRecord;
};

}  // namespace ravensel
