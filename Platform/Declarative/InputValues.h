// Small values that list and input modifiers take: swipe edges, search field placement, keyboards,
// capitalisation, text field styles and text case.
//
// Thread safety: values; any thread.
#pragma once

#include <cstdint>

namespace platform::declarative {

enum class HorizontalEdge : uint8_t { leading, trailing };
enum class SearchPlacement : uint8_t { automatic, navigationBarDrawerAlways };
enum class KeyboardType : uint8_t { standard, numberPad, decimalPad, email, url };
enum class Autocapitalization : uint8_t { sentences, words, characters, never };
enum class TextFieldStyle : uint8_t { automatic, plain, roundedBorder };
enum class TextCase : uint8_t { uppercase, lowercase };

}  // namespace platform::declarative
