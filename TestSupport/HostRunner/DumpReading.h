// What the runner reads from a window's dump (WindowScreens::dump): rows counted, a text by its
// identifier, the rows of a record browsing list.
//
// Thread safety: plain functions of their arguments.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace testsupport {

// The markers of the home's object rows and of a record list's rows.
constexpr const char* kObjectRow = "[packlet_object_row]";
constexpr const char* kRecordRow = "[packlet_record_row]";

// How often `marker` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& marker);

// How many rows marked `marker` a dump's list holds: a long list builds only the rows of its window, and
// its line says how many slots it holds in all ("List rows 0-39 of 5001 built"); the built slots that are
// no such row (a header) are not counted.
std::size_t listedRows(const std::string& dump, const std::string& marker);

// The quoted text that follows the first `[identifier]` of a dump, if any.
std::optional<std::string> textOf(const std::string& dump, const std::string& identifier);

// The home's object rows are shown with their names.
bool homeRowsNamed(const std::string& dump);

// A remote image of the dump is still loading (its picture would show a spinner in its place).
bool remoteImageLoading(const std::string& dump);

// The first row (its accessibility identifier) of the record browsing list `list` in `dump`, if any.
std::optional<std::string> firstBrowsingRow(const std::string& dump, const std::string& list);

// The rows of the record browsing list `list` in `dump` (a row's identifier may mark several of its
// elements).
std::size_t browsingRows(const std::string& dump, const std::string& list);

}  // namespace testsupport
