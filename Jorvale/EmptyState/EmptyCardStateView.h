// The UI-kit message of a card in an empty state: one label, any number of lines, 16-point regular,
// gray9, pinned to the view's top, 12 above its bottom and 16 in from either side.
//
// Thread safety: main thread only, except setLabelText, which may be called from any thread: on the main
// thread (dispatch::MainQueue::isMainThread()) it sets the text before returning; elsewhere it queues the
// assignment on the main queue, keeping the view and the text alive until it runs. labelText() reads the
// label where it is called, so callers read it on the main thread.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

#include <memory>
#include <optional>
#include <string>

namespace jorvale {

class JORVALE_EXPORT EmptyCardStateView : public platform::ui::View {
public:
    // Made with ui::make<EmptyCardStateView>(frame).
    explicit EmptyCardStateView(platform::ui::Rect frame = {});

    void didInit() override;

    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }
    std::optional<std::string> labelText() const { return label_->text(); }
    void setLabelText(std::optional<std::string> text);

private:
    const std::shared_ptr<platform::ui::Label> label_;
};

}  // namespace jorvale
