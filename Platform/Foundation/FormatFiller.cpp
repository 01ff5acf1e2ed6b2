/*
 * Checks and fills formats by walking them from left to right and having one parser, pieceAt, read
 * what each "%" begins. The checker and the filler share that parser and its piece lengths, so
 * both split a format the same way. The checker stops at the first "%" it cannot accept, while the
 * filler carries on and puts something harmless in its place.
 */
#include "Platform/Foundation/FormatFiller.h"

namespace platform::foundation {

namespace {

// Positions above this are read as no placeholder, which keeps the parse free of overflow.
constexpr std::size_t kMaximumPosition = 999'999;

// What begins with the "%" at `at` of a format.
struct FormatPiece {
    enum class Kind { percent, next, position, none } kind;
    std::size_t position = 0;  // from 1, for `position`
    std::size_t length = 1;    // bytes taken, the "%" included
};

// The length of the conversion that begins `rest`: "@", or with integers "d" or "ld" (integers come as
// decimal texts); 0 for any other.
std::size_t conversionLength(std::string_view rest, FormatConversions conversions) {
    if (rest.starts_with('@')) return 1;
    if (conversions == FormatConversions::objects) return 0;
    if (rest.starts_with('d')) return 1;
    if (rest.starts_with("ld")) return 2;
    return 0;
}

// Tries "%%", then an unnumbered conversion, then digits with "$" and a conversion. "%12$ld" with
// integers gives position 12 and length 6: two digits, the "%" and "$", and two for "ld".
FormatPiece pieceAt(std::string_view format, std::size_t at, FormatConversions conversions) {
    const auto rest = format.substr(at + 1);
    if (rest.starts_with('%')) return {FormatPiece::Kind::percent, 0, 2};
    if (const auto conversion = conversionLength(rest, conversions); conversion > 0) {
        return {FormatPiece::Kind::next, 0, 1 + conversion};
    }
    std::size_t digits = 0;
    std::size_t position = 0;
    // The bound is tested before each digit, so position stops growing at 9,999,999 at the latest.
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && position <= kMaximumPosition) {
        position = position * 10 + static_cast<std::size_t>(rest[digits] - '0');
        ++digits;
    }
    const auto afterDigits = rest.substr(digits);
    const auto conversion = afterDigits.starts_with('$') ? conversionLength(afterDigits.substr(1), conversions) : 0;
    if (digits == 0 || position == 0 || position > kMaximumPosition || conversion == 0) {
        // The length stays 1, so only the "%" is consumed and what follows it is read as ordinary
        // text.
        return {FormatPiece::Kind::none};
    }
    return {FormatPiece::Kind::position, position, digits + 2 + conversion};
}

}  // namespace

bool isFillableFormat(std::string_view format, std::size_t argumentCount, FormatConversions conversions) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        const auto piece = pieceAt(format, i, conversions);
        if (piece.kind == FormatPiece::Kind::none) return false;
        // Numbered placeholders do not advance this count: "%@ %2$@ %@" needs two arguments, not
        // three.
        if (piece.kind == FormatPiece::Kind::next && ++next > argumentCount) return false;
        if (piece.kind == FormatPiece::Kind::position && piece.position > argumentCount) return false;
        // The loop adds the last 1 itself; without the skip, the second "%" of "%%" would begin a
        // piece of its own.
        i += piece.length - 1;
    }
    return true;
}

std::string fillFormat(std::string_view format, const std::vector<std::string>& arguments,
                       FormatConversions conversions) {
    std::string text;
    text.reserve(format.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            text += format[i];
            continue;
        }
        const auto piece = pieceAt(format, i, conversions);
        switch (piece.kind) {
            case FormatPiece::Kind::percent: text += '%'; break;
            case FormatPiece::Kind::next:
                // An argument goes in as it is and is not scanned, so a "%@" inside it stays text.
                if (next < arguments.size()) text += arguments[next];
                ++next;
                break;
            case FormatPiece::Kind::position:
                if (piece.position <= arguments.size()) text += arguments[piece.position - 1];
                break;
            case FormatPiece::Kind::none: text += '%'; break;
        }
        i += piece.length - 1;
    }
    return text;
}

std::string fillFormat(std::string_view translation, std::string_view english, const std::vector<std::string>& arguments) {
    // Both calls use the default conversions, so a translation with "%d" falls back. The English
    // text is not checked.
    return fillFormat(isFillableFormat(translation, arguments.size()) ? translation : english, arguments);
}

}  // namespace platform::foundation
