/*
 * Turns the stored string into one text element; italics come on top of the semibold font and do
 * not replace its size or weight.
 */
#include "Jorvale/TitleHeader/Title.h"

#include "Platform/Declarative/Builders.h"

namespace jorvale {

namespace declarative = platform::declarative;
namespace ui = platform::ui;

Title::Title(std::string title, bool italics) : title_(std::move(title)), italics_(italics) {}

declarative::Element Title::body(declarative::BuildContext&) const {
    auto text = declarative::text(title_).font(ui::Font::system(20, ui::FontWeight::semibold));
    if (italics_) text.italic();
    return text;
}

}  // namespace jorvale
