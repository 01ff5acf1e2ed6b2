// A text made of runs, each with its own attributes (font, foreground colour). Nothing is shaped or
// measured: labels record attributed texts, and tests and the screen dump read their runs.
//
// Adjacent runs with equal attributes merge into one, and empty runs are dropped, so two attributed
// strings that read alike have the same runs.
//
// Thread safety: a value type; any thread.
#pragma once

#include "Platform/UI/Color.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/Font.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

// What a run looks like; an unset attribute leaves the label's own value in force.
struct TextAttributes {
    std::optional<Color> foreground;
    std::optional<Font> font;
    // Drawn behind the run's glyphs (a highlighted match).
    std::optional<Color> background{};
    bool operator==(const TextAttributes&) const = default;
};

struct AttributedRun {
    std::string text;  // UTF-8
    TextAttributes attributes;
    bool operator==(const AttributedRun&) const = default;
};

class PLATFORM_UI_EXPORT AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});

    // Adds the runs of `other` after this text's runs.
    AttributedString& append(const AttributedString& other);

    const std::vector<AttributedRun>& runs() const { return runs_; }
    // The runs' texts, joined.
    std::string string() const;

    bool operator==(const AttributedString&) const = default;

private:
    void add(const AttributedRun& run);

    std::vector<AttributedRun> runs_;
};

}  // namespace platform::ui
