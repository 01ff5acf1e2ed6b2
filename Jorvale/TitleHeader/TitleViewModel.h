// What one card header shows: the name in a coloured pill (text white unless a foreground colour is
// given) and the card's shared title holder.
//
// Thread safety: immutable; the title holder it shares follows CardTitle's rules.
#pragma once

#include "Jorvale/Export.h"
#include "Jorvale/TitleHeader/CardTitle.h"
#include "Platform/UI/Color.h"

#include <memory>
#include <optional>
#include <string>

namespace jorvale {

class JORVALE_EXPORT TitleViewModel {
public:
    // A new title holder with `title`.
    TitleViewModel(std::string name, std::optional<std::string> title, platform::ui::Color backgroundColor,
                   std::optional<platform::ui::Color> foregroundColor);
    // Shares `cardTitle` (REQUIRES: not null).
    TitleViewModel(std::string name, std::shared_ptr<CardTitle> cardTitle, platform::ui::Color backgroundColor,
                   std::optional<platform::ui::Color> foregroundColor);

    const std::string& name() const { return name_; }
    const platform::ui::Color& backgroundColor() const { return backgroundColor_; }
    const std::optional<platform::ui::Color>& foregroundColor() const { return foregroundColor_; }
    const std::shared_ptr<CardTitle>& cardTitle() const { return cardTitle_; }
    // The holder's title as it is now.
    std::optional<std::string> title() const { return cardTitle_->title.get(); }

private:
    std::string name_;
    platform::ui::Color backgroundColor_;
    std::optional<platform::ui::Color> foregroundColor_;
    std::shared_ptr<CardTitle> cardTitle_;
};

}  // namespace jorvale
