// A white card with rounded corners: an optional title above arbitrary content. Card nodes of layout pages
// and the offline drafts screen (around its loading placeholder) frame their content with it.
//
// Layout: the title (18 points semibold, the full width, text at the leading edge, 10.25 points above the
// content, 16 points from the sides) only when the label is present and not empty; the content below it with
// no padding of its own; the whole at the top leading corner of the full width, 16 points of top padding
// only with a title; white behind it (under safe areas too), clipped to continuous corners of radius 8; one
// accessibility container "card_<id>".
//
// Thread safety: an immutable value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Platform/UI/Color.h"
#include "Ravensel/Export.h"

#include <functional>
#include <optional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneCard final : public platform::declarative::Component {
public:
    // `label` is shown as passed (not resolved as a token); an absent `id` is stored as the empty text and
    // an absent `titleColor` as ColorPalette::gray9(). `content` is called once, here.
    QuorvaneCard(std::optional<std::string> label, std::optional<std::string> id,
                 std::optional<platform::ui::Color> titleColor,
                 const std::function<platform::declarative::Element()>& content);

    const std::optional<std::string>& label() const { return label_; }
    const std::string& id() const { return id_; }
    // The colour of the title.
    const platform::ui::Color& titleColor() const { return titleColor_; }
    const platform::declarative::Element& content() const { return content_; }

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    bool hasTitle() const { return label_ && !label_->empty(); }
    platform::declarative::Element title() const;

    std::optional<std::string> label_;
    std::string id_;
    platform::ui::Color titleColor_;
    platform::declarative::Element content_;
};

}  // namespace ravensel
