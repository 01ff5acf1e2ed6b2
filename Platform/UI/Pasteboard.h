// The general pasteboard: one text that copies put and pastes read, kept in memory (nothing reaches the
// desktop's clipboard). Owned by Application.
//
// Thread safety: any thread.
#pragma once

#include "Platform/UI/Export.h"

#include <mutex>
#include <optional>
#include <string>

namespace platform::ui {

class PLATFORM_UI_EXPORT Pasteboard {
public:
    Pasteboard() = default;
    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

    // The text put last; none before the first or after clearing it with none.
    std::optional<std::string> string() const;
    // Replaces what the pasteboard holds.
    void setString(std::optional<std::string> text);

private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
};

}  // namespace platform::ui
