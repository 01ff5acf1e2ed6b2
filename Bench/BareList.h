// The render floor shared by the benchmarks of screens that list rows: a bare declarative list whose rows
// are plain texts, declared on demand and rendered once in a host with a phone's viewport (390 x 844
// points), so that it builds only the rows of its window, as the least program showing those rows would.
//
// Thread safety: main thread, like every declarative host.
#pragma once

#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/Lists.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// The rows of the first list in `element`'s tree.
inline std::size_t builtListRows(const platform::declarative::Element& element) {
    if (element.kind() == platform::declarative::ElementKind::list) return element.children().size();
    for (const auto& child : element.children()) {
        if (const auto rows = builtListRows(child)) return rows;
    }
    return 0;
}

// Renders a list of `count` rows, row `i` showing the texts `texts(i)` one under the other. Answers how many
// rows the list built.
inline std::size_t renderBareList(std::size_t count, std::function<std::vector<std::string>(std::size_t)> texts) {
    namespace d = platform::declarative;
    d::Environment phone;
    phone.viewport = platform::ui::Size{390, 844};
    d::Host host(d::list(d::lazyForEachIndex(count,
                                             [texts = std::move(texts)](std::size_t index) {
                                                 std::vector<d::Element> lines;
                                                 for (auto& text : texts(index)) lines.push_back(d::text(std::move(text)));
                                                 return d::vstack(d::StackSpec{d::Alignment::leading, 0}, std::move(lines));
                                             })),
                 phone);
    host.render();
    return builtListRows(host.tree());
}

}  // namespace bench
