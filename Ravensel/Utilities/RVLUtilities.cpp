/*
 * Turns HTML-marked text into plain text in one forward pass. A PlainTextConverter walks the
 * input: run() offers each "<" to markup() and each "&" to characterReference(), which either
 * consume a whole construct and move pos_, or leave pos_ alone so that the character is copied as
 * text. Output goes through text() and lineBreak(), which share blockEnded_ so that a block
 * boundary becomes a line break only when more text follows.
 */
#include "Ravensel/Utilities/RVLUtilities.h"

#include "Platform/Foundation/UTF8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace ravensel {

namespace {

using platform::foundation::appendUTF8;
using platform::foundation::kReplacementCharacter;

struct NamedEntity {
    std::string_view name;
    char32_t codePoint;
};

// The named character references of HTML 4 and "apos", sorted by name for binary search.
constexpr NamedEntity kNamedEntities[] = {
    {"AElig", 0xC6},     {"Aacute", 0xC1},   {"Acirc", 0xC2},    {"Agrave", 0xC0},   {"Alpha", 0x391},
    {"Aring", 0xC5},     {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Beta", 0x392},    {"Ccedil", 0xC7},
    {"Chi", 0x3A7},      {"Dagger", 0x2021}, {"Delta", 0x394},   {"ETH", 0xD0},      {"Eacute", 0xC9},
    {"Ecirc", 0xCA},     {"Egrave", 0xC8},   {"Epsilon", 0x395}, {"Eta", 0x397},     {"Euml", 0xCB},
    {"Gamma", 0x393},    {"Iacute", 0xCD},   {"Icirc", 0xCE},    {"Igrave", 0xCC},   {"Iota", 0x399},
    {"Iuml", 0xCF},      {"Kappa", 0x39A},   {"Lambda", 0x39B},  {"Mu", 0x39C},      {"Ntilde", 0xD1},
    {"Nu", 0x39D},       {"OElig", 0x152},   {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Ograve", 0xD2},
    {"Omega", 0x3A9},    {"Omicron", 0x39F}, {"Oslash", 0xD8},   {"Otilde", 0xD5},   {"Ouml", 0xD6},
    {"Phi", 0x3A6},      {"Pi", 0x3A0},      {"Prime", 0x2033},  {"Psi", 0x3A8},     {"Rho", 0x3A1},
    {"Scaron", 0x160},   {"Sigma", 0x3A3},   {"THORN", 0xDE},    {"Tau", 0x3A4},     {"Theta", 0x398},
    {"Uacute", 0xDA},    {"Ucirc", 0xDB},    {"Ugrave", 0xD9},   {"Upsilon", 0x3A5}, {"Uuml", 0xDC},
    {"Xi", 0x39E},       {"Yacute", 0xDD},   {"Yuml", 0x178},    {"Zeta", 0x396},    {"aacute", 0xE1},
    {"acirc", 0xE2},     {"acute", 0xB4},    {"aelig", 0xE6},    {"agrave", 0xE0},   {"alefsym", 0x2135},
    {"alpha", 0x3B1},    {"amp", 0x26},      {"and", 0x2227},    {"ang", 0x2220},    {"apos", 0x27},
    {"aring", 0xE5},     {"asymp", 0x2248},  {"atilde", 0xE3},   {"auml", 0xE4},     {"bdquo", 0x201E},
    {"beta", 0x3B2},     {"brvbar", 0xA6},   {"bull", 0x2022},   {"cap", 0x2229},    {"ccedil", 0xE7},
    {"cedil", 0xB8},     {"cent", 0xA2},     {"chi", 0x3C7},     {"circ", 0x2C6},    {"clubs", 0x2663},
    {"cong", 0x2245},    {"copy", 0xA9},     {"crarr", 0x21B5},  {"cup", 0x222A},    {"curren", 0xA4},
    {"dArr", 0x21D3},    {"dagger", 0x2020}, {"darr", 0x2193},   {"deg", 0xB0},      {"delta", 0x3B4},
    {"diams", 0x2666},   {"divide", 0xF7},   {"eacute", 0xE9},   {"ecirc", 0xEA},    {"egrave", 0xE8},
    {"empty", 0x2205},   {"emsp", 0x2003},   {"ensp", 0x2002},   {"epsilon", 0x3B5}, {"equiv", 0x2261},
    {"eta", 0x3B7},      {"eth", 0xF0},      {"euml", 0xEB},     {"euro", 0x20AC},   {"exist", 0x2203},
    {"fnof", 0x192},     {"forall", 0x2200}, {"frac12", 0xBD},   {"frac14", 0xBC},   {"frac34", 0xBE},
    {"frasl", 0x2044},   {"gamma", 0x3B3},   {"ge", 0x2265},     {"gt", 0x3E},       {"hArr", 0x21D4},
    {"harr", 0x2194},    {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0xED},   {"icirc", 0xEE},
    {"iexcl", 0xA1},     {"igrave", 0xEC},   {"image", 0x2111},  {"infin", 0x221E},  {"int", 0x222B},
    {"iota", 0x3B9},     {"iquest", 0xBF},   {"isin", 0x2208},   {"iuml", 0xEF},     {"kappa", 0x3BA},
    {"lArr", 0x21D0},    {"lambda", 0x3BB},  {"lang", 0x2329},   {"laquo", 0xAB},    {"larr", 0x2190},
    {"lceil", 0x2308},   {"ldquo", 0x201C},  {"le", 0x2264},     {"lfloor", 0x230A}, {"lowast", 0x2217},
    {"loz", 0x25CA},     {"lrm", 0x200E},    {"lsaquo", 0x2039}, {"lsquo", 0x2018},  {"lt", 0x3C},
    {"macr", 0xAF},      {"mdash", 0x2014},  {"micro", 0xB5},    {"middot", 0xB7},   {"minus", 0x2212},
    {"mu", 0x3BC},       {"nabla", 0x2207},  {"nbsp", 0xA0},     {"ndash", 0x2013},  {"ne", 0x2260},
    {"ni", 0x220B},      {"not", 0xAC},      {"notin", 0x2209},  {"nsub", 0x2284},   {"ntilde", 0xF1},
    {"nu", 0x3BD},       {"oacute", 0xF3},   {"ocirc", 0xF4},    {"oelig", 0x153},   {"ograve", 0xF2},
    {"oline", 0x203E},   {"omega", 0x3C9},   {"omicron", 0x3BF}, {"oplus", 0x2295},  {"or", 0x2228},
    {"ordf", 0xAA},      {"ordm", 0xBA},     {"oslash", 0xF8},   {"otilde", 0xF5},   {"otimes", 0x2297},
    {"ouml", 0xF6},      {"para", 0xB6},     {"part", 0x2202},   {"permil", 0x2030}, {"perp", 0x22A5},
    {"phi", 0x3C6},      {"pi", 0x3C0},      {"piv", 0x3D6},     {"plusmn", 0xB1},   {"pound", 0xA3},
    {"prime", 0x2032},   {"prod", 0x220F},   {"prop", 0x221D},   {"psi", 0x3C8},     {"quot", 0x22},
    {"rArr", 0x21D2},    {"radic", 0x221A},  {"rang", 0x232A},   {"raquo", 0xBB},    {"rarr", 0x2192},
    {"rceil", 0x2309},   {"rdquo", 0x201D},  {"real", 0x211C},   {"reg", 0xAE},      {"rfloor", 0x230B},
    {"rho", 0x3C1},      {"rlm", 0x200F},    {"rsaquo", 0x203A}, {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"scaron", 0x161},   {"sdot", 0x22C5},   {"sect", 0xA7},     {"shy", 0xAD},      {"sigma", 0x3C3},
    {"sigmaf", 0x3C2},   {"sim", 0x223C},    {"spades", 0x2660}, {"sub", 0x2282},    {"sube", 0x2286},
    {"sum", 0x2211},     {"sup", 0x2283},    {"sup1", 0xB9},     {"sup2", 0xB2},     {"sup3", 0xB3},
    {"supe", 0x2287},    {"szlig", 0xDF},    {"tau", 0x3C4},     {"there4", 0x2234}, {"theta", 0x3B8},
    {"thetasym", 0x3D1}, {"thinsp", 0x2009}, {"thorn", 0xFE},    {"tilde", 0x2DC},   {"times", 0xD7},
    {"trade", 0x2122},   {"uArr", 0x21D1},   {"uacute", 0xFA},   {"uarr", 0x2191},   {"ucirc", 0xFB},
    {"ugrave", 0xF9},    {"uml", 0xA8},      {"upsih", 0x3D2},   {"upsilon", 0x3C5}, {"uuml", 0xFC},
    {"weierp", 0x2118},  {"xi", 0x3BE},      {"yacute", 0xFD},   {"yen", 0xA5},      {"yuml", 0xFF},
    {"zeta", 0x3B6},     {"zwj", 0x200D},    {"zwnj", 0x200C},
};

// Binary search, so kNamedEntities must stay in byte order, capitals before small letters; "Alpha"
// and "alpha" are separate entries. lower_bound gives the first name not less than the key, which
// may be another name, hence the equality check: "am" lands on "amp" and gives nothing.
std::optional<char32_t> namedEntity(std::string_view name) {
    auto found = std::lower_bound(std::begin(kNamedEntities), std::end(kNamedEntities), name,
                                  [](const NamedEntity& entity, std::string_view key) { return entity.name < key; });
    if (found == std::end(kNamedEntities) || found->name != name) return std::nullopt;
    return found->codePoint;
}

// "#38" or "#x26" (without "&" and ";"); a number that names no Unicode scalar value gives U+FFFD.
std::optional<char32_t> numericEntity(std::string_view body) {
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const auto digits = body.substr(hex ? 2 : 1);
    // Eight digits give at most 0xFFFFFFFF in hex and 99999999 in decimal, so the sum below cannot
    // overflow 32 bits. Leading zeros count toward the eight.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const auto u = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(u) : !std::isdigit(u)) return std::nullopt;
        // For "#x26" the value goes 0, 2, then 2 * 16 + 6 = 38, which is "&". Letters are lowered
        // first, so "A" and "a" both add 10.
        value = value * (hex ? 16 : 10) +
                static_cast<std::uint32_t>(std::isdigit(u) ? c - '0' : std::tolower(u) - 'a' + 10);
    }
    // Surrogates (0xD800 to 0xDFFF) and values above 0x10FFFF have no UTF-8 form; zero is replaced
    // as well, so a numeric reference does not put a NUL byte in the result.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacementCharacter;
    return static_cast<char32_t>(value);
}

// Expects a lower-case name, which tag() supplies. The array size must match the list: with fewer
// entries the unfilled views would be empty and match a tag without a name, such as a doctype.
bool isBlockElement(std::string_view name) {
    static constexpr std::array<std::string_view, 23> kBlocks = {
        "address", "article", "blockquote", "dd", "div", "dl", "dt", "footer", "h1",      "h2",    "h3", "h4",
        "h5",      "h6",      "header",     "hr", "li",  "ol", "p",  "pre",    "section", "table", "tr"};
    return std::find(kBlocks.begin(), kBlocks.end(), name) != kBlocks.end();
}

// Only `text` is folded, so `lowerCase` must already be in lower case. The size test keeps
// std::equal from reading past the shorter view.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    return text.size() == lowerCase.size() &&
           std::equal(text.begin(), text.end(), lowerCase.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Converts one text; see RVLUtilities::parseSpecial.
class PlainTextConverter {
public:
    // Keeps a view, not a copy, so the text must outlive the converter.
    explicit PlainTextConverter(std::string_view html) : html_(html) {}

    // Works once per converter: the result is moved out and pos_ stays at the end of the input.
    std::string run() {
        while (pos_ < html_.size()) {
            const char c = html_[pos_];
            if (c == '<' && markup()) continue;
            if (c == '&' && characterReference()) continue;
            if (c == '\n') {
                lineBreak();
            } else {
                // Copying single bytes keeps multi-byte characters whole: in UTF-8 their bytes
                // never equal "<", "&" or a line feed, and text() can add a break only before the
                // first byte, as it then clears the flag.
                text(std::string_view(&html_[pos_], 1));
            }
            ++pos_;
        }
        return std::move(out_);
    }

private:
    // Writes a pending block break first. It is a flag, not a count, so "<p>a</p><p>b" has one
    // line break between "a" and "b" although two block tags lie there. Nothing is added at the
    // start of the output or after an existing line break.
    void text(std::string_view characters) {
        if (blockEnded_ && !out_.empty() && out_.back() != '\n') out_ += '\n';
        blockEnded_ = false;
        out_ += characters;
    }

    void lineBreak() {
        out_ += '\n';
        // This break also serves for a block that just ended: "a</p><br>b" has one line break.
        blockEnded_ = false;
    }

    // A comment, declaration or tag at pos_: consumes it and returns true; false when "<" is text.
    bool markup() {
        const auto rest = html_.substr(pos_);
        if (rest.starts_with("<!--")) {
            // Comments are handled before tags because they may hold ">" or unpaired quotes.
            // Without a closing "-->" the "<" is kept as text and scanning goes on with the next
            // character.
            const auto end = html_.find("-->", pos_ + 4);
            if (end == std::string_view::npos) return false;
            pos_ = end + 3;
            return true;
        }
        if (rest.size() < 2) return false;
        const auto next = static_cast<unsigned char>(rest[1]);
        // The "<" in "a < b" or "1<2" fails this test and stays as text.
        if (!std::isalpha(next) && next != '/' && next != '!' && next != '?') return false;
        const auto end = tagEnd();
        if (!end) return false;
        const auto inside = html_.substr(pos_ + 1, *end - pos_ - 1);
        // pos_ must move past the tag before tag() runs, since skipRawText() searches from pos_
        // and moves it further.
        pos_ = *end + 1;
        tag(inside);
        return true;
    }

    // The position of the ">" that closes the tag at pos_, skipping quoted attribute values.
    std::optional<std::size_t> tagEnd() const {
        // Zero means outside quotes; otherwise this holds the opening quote, which only the same
        // character closes. The ">" in title="a > b" therefore does not end the tag.
        char quote = 0;
        for (std::size_t i = pos_ + 1; i < html_.size(); ++i) {
            const char c = html_[i];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i;
            }
        }
        return std::nullopt;
    }

    // Acts on the inside of one tag ("br/", "/p", "script type=x"); pos_ is just after the tag.
    void tag(std::string_view inside) {
        const bool closing = inside.starts_with('/');
        if (closing) inside.remove_prefix(1);
        std::size_t length = 0;
        while (length < inside.size() && std::isalnum(static_cast<unsigned char>(inside[length]))) ++length;
        // Attributes and a trailing "/" are cut off: "br/" gives "br". A declaration such as
        // "!DOCTYPE html" gives an empty name, which matches nothing below, so it is dropped.
        std::string name(inside.substr(0, length));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == "br") {
            lineBreak();
        } else if (!closing && (name == "script" || name == "style")) {
            skipRawText(name);
        } else if (isBlockElement(name)) {
            // Opening tags count too: "a<div>b" puts "b" on a new line.
            blockEnded_ = true;
        }
    }

    // Drops everything from pos_ up to and including the end tag of a script or style element.
    void skipRawText(std::string_view name) {
        std::size_t from = pos_;
        while (true) {
            const auto open = html_.find("</", from);
            if (open == std::string_view::npos) {
                // With no end tag, the rest of the text is dropped.
                pos_ = html_.size();
                return;
            }
            if (equalsIgnoringCase(html_.substr(open + 2, name.size()), name)) {
                const auto close = html_.find('>', open);
                pos_ = close == std::string_view::npos ? html_.size() : close + 1;
                return;
            }
            // Another end tag, such as "</b>" within a script, belongs to the dropped content, so
            // the search goes on after it.
            from = open + 2;
        }
    }

    // A character reference at pos_: decodes it and returns true; false when "&" is text.
    bool characterReference() {
        const auto semicolon = html_.find(';', pos_ + 1);
        // Limits the body to 32 characters. For "&amp;" the distance is 4 and the body "amp" has
        // 3.
        if (semicolon == std::string_view::npos || semicolon - pos_ > 33) return false;
        const auto body = html_.substr(pos_ + 1, semicolon - pos_ - 1);
        const auto codePoint = body.starts_with('#') ? numericEntity(body) : namedEntity(body);
        // In "a & b;" the body " b" names no entity, so the "&" stays and the rest is read as
        // usual.
        if (!codePoint) return false;
        std::string encoded;
        appendUTF8(encoded, *codePoint);
        text(encoded);
        // Decoded characters are not scanned again: "&amp;lt;" gives "&lt;", and a decoded "<"
        // does not open a tag.
        pos_ = semicolon + 1;
        return true;
    }

    std::string_view html_;
    std::size_t pos_ = 0;
    std::string out_;
    bool blockEnded_ = false;  // a block ended: the next text starts on a new line
};

}  // namespace

std::string RVLUtilities::parseSpecial(std::string_view text) {
    // This check comes first because the converter copies bytes without examining them, so its
    // output is well-formed only if its input is.
    if (!platform::foundation::isValidUTF8(text)) return std::string(text);
    return PlainTextConverter(text).run();
}

}  // namespace ravensel
