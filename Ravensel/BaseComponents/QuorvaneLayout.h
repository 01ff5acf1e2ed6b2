// A row or a column of views with a flexible gap before each of them: the arrangement of layout nodes.
// Because every child follows a spacer and the last is followed by none, the children are pushed towards
// the trailing end (row) or the bottom (column), with equal flexible gaps between them.
//
// Thread safety: an immutable value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"

#include <cstdint>
#include <vector>

namespace ravensel {

enum class QVLayout : std::uint8_t { column, row };

class RAVENSEL_EXPORT QuorvaneLayout final : public platform::declarative::Component {
public:
    QuorvaneLayout(QVLayout direction, std::vector<platform::declarative::Element> content);

    QVLayout direction() const { return direction_; }
    const std::vector<platform::declarative::Element>& content() const { return content_; }

    // A column: a vertical stack, centred, spacing 0. A row: a horizontal stack, centred, the platform's
    // default spacing. Either holds spacedContent().
    platform::declarative::Element getLayout() const;
    // Per child, identified by its index: a spacer of the default minimum length, then the child.
    platform::declarative::Element spacedContent() const;

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    QVLayout direction_;
    std::vector<platform::declarative::Element> content_;
};

}  // namespace ravensel
