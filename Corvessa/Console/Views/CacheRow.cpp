#include "Corvessa/Console/Views/CacheRow.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Label.h"

#include <string>

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

// The badge is the count as text (a list badge draws only positive counts, and 0 must show).
d::Element CacheRow::body(d::BuildContext&) const {
    return d::hstack({}, d::label(title_, ui::Image::system("cylinder.split.1x2.fill")), d::spacer(),
                     d::text(std::to_string(cacheCount_)).font(ui::Font::style(ui::TextStyle::footnote)));
}

}  // namespace corvessa
