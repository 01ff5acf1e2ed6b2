// The standard header of a half sheet: a handle bar, a one-line title under it and a one-point border at
// the bottom, laid out with constraints (the header's own height is set by whoever places it). Its look
// comes from DrellickAppearance, read when the header is built. Subclasses may override commonInit().
//
// Thread safety: main thread only.
#pragma once

#include "Drellick/Export.h"
#include "Platform/UI/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Label;
}

namespace drellick {

class DRELLICK_EXPORT DrellickHeaderView : public platform::ui::View {
public:
    // A header showing `title` (an empty text when none); built in didInit() through commonInit().
    explicit DrellickHeaderView(std::optional<std::string> title = {});

    void didInit() override;
    // Builds the header: colours, the three subviews (border, title, handle bar, in that order) and the
    // eleven constraints.
    virtual void commonInit(const std::optional<std::string>& title);

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::View> handleBar() const { return handleBar_; }
    std::shared_ptr<platform::ui::View> bottomBorder() const { return bottomBorder_; }
    std::string debugName() const override { return "DrellickHeaderView"; }

private:
    std::optional<std::string> initialTitle_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::View> handleBar_, bottomBorder_;
};

}  // namespace drellick
