// One record in the record lists and search results: an optional icon, then a main line and up to two sub
// lines, found by role through the record's field map ("mainField", "subField1", "subField2"), with the
// first case-insensitive match of the search term highlighted in each line. A tap runs `tapAction`.
//
// A placeholder record (empty recordId) draws a pulsing skeleton of the same height instead, and cannot be
// tapped. The height is fixed by the field map's keys alone: 79 when it maps "subField2", else 58; the
// constructor reports it through `setRowHeight`, once, before it returns (so every rebuild by a host
// reports it again), and keeps no reference to that callback.
//
// Thread safety: a value; built and drawn on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Platform/UI/AttributedString.h"
#include "Platform/UI/Color.h"
#include "Platform/UI/Font.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ravensel {

class StencilUtilities;

class RAVENSEL_EXPORT QuorvaneRecordRow final : public platform::declarative::Component {
public:
    QuorvaneRecordRow(bool displayIcon, RecordRepresentation record, std::optional<std::string> searchTerm,
                      std::function<void()> tapAction, const std::function<void(double)>& setRowHeight);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // Whether the record's field map is present, not empty and has the key "subField2".
    bool secondSubfield() const;
    // 79 with a second sub field, else 58.
    double rowHeight() const;

    const bool displayIcon;
    const RecordRepresentation record;
    const std::optional<std::string> searchTerm;
    const std::shared_ptr<StencilUtilities> stencilUtils;
    const std::function<void()> tapAction;

private:
    // The text of the field the role `uxName` maps to; nothing when the map lacks the role or the field
    // is missing or not text. No fallback to the role key and no nested values.
    std::optional<std::string> getValueForField(const std::string& uxName) const;
    // The main field's text; the record id when that is missing or empty.
    std::string getValueForMainField() const;
    // `text` in `foregroundColor` and `font` with the first case-insensitive match of the search term on
    // the highlight background; `text` with no attributes at all when there is no search term.
    platform::ui::AttributedString highlightedText(const std::string& text, const platform::ui::Color& foregroundColor,
                                                   const platform::ui::Font& font) const;

    platform::declarative::Element RecordRow() const;
    platform::declarative::Element RowIcon() const;
    platform::declarative::Element RowText() const;
    platform::declarative::Element StencilView(platform::declarative::BuildContext& ctx) const;
    platform::declarative::Element line(std::string text, const platform::ui::Color& color,
                                        const platform::ui::Font& font) const;
};

}  // namespace ravensel
