/*
 * Masks secrets with a hand-written URL scan followed by two regular expressions, and shortens
 * long text at a character boundary. The URL scan always runs; the bearer and token passes then
 * work on its output, each only when a cheap word search finds its keyword.
 */
#include "Corvessa/Common/LogRedaction.h"

#include <cctype>
#include <regex>

namespace corvessa {

namespace {

// `prefix` must be lower case, because only the text's side is lowered. `at` must not exceed the
// text's size, or the unsigned subtraction wraps.
bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    }
    return true;
}

bool endsURL(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`';
}

// Replaces the query of every http(s) URL with the redaction mark; the fragment is kept.
std::string redactURLQueries(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (startsWithIgnoringCase(text, i, "http://") || startsWithIgnoringCase(text, i, "https://")) {
            std::size_t end = i;
            while (end < text.size() && !endsURL(text[end])) ++end;
            std::string_view url = text.substr(i, end - i);
            std::size_t query = url.find('?');
            if (query == std::string_view::npos) {
                out += url;
            } else {
                std::size_t fragment = url.find('#', query);
                out += url.substr(0, query + 1);
                out += kRedacted;
                if (fragment != std::string_view::npos) out += url.substr(fragment);
            }
            i = end;
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool containsIgnoringCase(std::string_view text, std::string_view lowercase) {
    // Written as a sum because a subtraction would wrap when the text is shorter than the word.
    for (std::size_t at = 0; at + lowercase.size() <= text.size(); ++at) {
        if (startsWithIgnoringCase(text, at, lowercase)) return true;
    }
    return false;
}

}  // namespace

std::string redactSecrets(std::string_view text) {
    // Never destroyed: any thread logs, also while the process exits.
    static const auto* bearer = new std::regex(R"((Bearer\s+)[A-Za-z0-9._~+/=!-]+)", std::regex::icase);
    // Group 1 keeps the name, separator and opening quote, so "access_token=abc&x=1" becomes
    // "access_token=<redacted>&x=1".
    static const auto* token =
        new std::regex(R"(((access|refresh)_token"?\s*[:=]\s*"?)[^"&,;\s}]+)", std::regex::icase);
    std::string result = redactURLQueries(text);
    std::string mark(kRedacted);
    // Each regex needs its word; the regexes are slow, and most texts have neither.
    if (containsIgnoringCase(result, "bearer")) result = std::regex_replace(result, *bearer, "$1" + mark);
    if (containsIgnoringCase(result, "_token")) result = std::regex_replace(result, *token, "$1" + mark);
    return result;
}

std::string truncatedText(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // `cut` is a valid index, since the text is longer than `limit`. With limit 4, "abc€d" (7
    // bytes) would split the three-byte sign, so the cut moves back to 3 and the note says 4 more
    // bytes.
    std::size_t cut = limit;
    // Step back over UTF-8 continuation bytes so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "\u2026 (" + std::to_string(text.size() - cut) + " more bytes)";
}

}  // namespace corvessa
