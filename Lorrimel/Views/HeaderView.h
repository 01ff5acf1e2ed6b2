// The header strip of the feedback composer: one gray11 label ("FEEDBACK_TEXTBOX_HEADER", "value" by
// default) inset 12 on every side.
//
// Thread safety: main thread only.
#pragma once

#include "Lorrimel/Export.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

namespace lorrimel {

class LORRIMEL_EXPORT HeaderView : public platform::ui::View {
public:
    explicit HeaderView(platform::ui::Rect frame = {});
    void didInit() override;

    const std::shared_ptr<platform::ui::Label>& label() const { return label_; }

private:
    const std::shared_ptr<platform::ui::Label> label_;
};

}  // namespace lorrimel
