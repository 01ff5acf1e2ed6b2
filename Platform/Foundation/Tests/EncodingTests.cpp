/*
 * Pins down the text encodings byte by byte: UTF-8 checking and repair, Base64, percent-encoding,
 * HTML escaping and hex digits. Most tests run a table of inputs through a function and, where
 * there is an inverse, back again, so both directions are held to the same rows. Inputs with a
 * zero byte are `std::string` literals with the `s` suffix, since a plain literal would end at
 * that byte.
 */
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/HTMLEscaping.h"
#include "Platform/Foundation/Hex.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/UTF8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace platform::foundation {
namespace {

using namespace std::string_literals;

// The UTF-8 bytes of U+FFFD, the replacement character.
const std::string kReplacement = "\xEF\xBF\xBD";

// Repair puts one replacement in for each ill-formed byte, not one for a whole broken sequence, so
// `count` is a number of bytes.
std::string replacements(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += kReplacement;
    return text;
}

TEST(UTF8Test, ValidatesAndRepairsEachIllFormedByte) {
    struct Case {
        std::string bytes;
        std::string repaired;  // equal to `bytes` exactly when they are valid
    };
    // The valid rows include the first and last code points of the encoded lengths and both
    // neighbours of the surrogate range. In the truncated row the literal is split before "a"
    // because "a" is a hex digit and would otherwise be read as part of the \x82 escape.
    const Case cases[] = {
        {"", ""},
        {"plain \0 ASCII"s, "plain \0 ASCII"s},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        // Overlong forms.
        {"\xC0\xAF", replacements(2)},
        {"\xC1\xBF", replacements(2)},
        {"\xE0\x80\xAF", replacements(3)},
        {"\xE0\x9F\xBF", replacements(3)},
        {"\xF0\x8F\xBF\xBF", replacements(4)},
        // Surrogates, and code points above U+10FFFF.
        {"\xED\xA0\x80", replacements(3)},
        {"\xED\xBF\xBF", replacements(3)},
        {"\xF4\x90\x80\x80", replacements(4)},
        {"\xF5\x80\x80\x80", replacements(4)},
        {"\xFE\xFF", replacements(2)},
        // Truncated sequences and stray continuation bytes.
        {"\xC3", replacements(1)},
        {"\xE2\x82", replacements(2)},
        {"a\xF0\x9F\x98", "a" + replacements(3)},
        {"\xE2\x82"
         "a",
         replacements(2) + "a"},
        {"\x80", replacements(1)},
        {"\xC3\xA9\xBF\xC3\xA9", "\xC3\xA9" + replacements(1) + "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        // The expected validity comes from the table itself: a row whose repair changes nothing is
        // a valid one.
        EXPECT_EQ(isValidUTF8(c.bytes), c.repaired == c.bytes) << testing::PrintToString(c.bytes);
        EXPECT_EQ(replacingInvalidUTF8(c.bytes), c.repaired) << testing::PrintToString(c.bytes);
        EXPECT_TRUE(isValidUTF8(replacingInvalidUTF8(c.bytes)));
    }
}

TEST(UTF8Test, DecodesWhatItEncodesAndReadsIllFormedBytesOneAtATime) {
    // Both ends of the one, two, three and four byte ranges, and the code points on either side of
    // the surrogates, which have no valid encoding.
    for (char32_t codePoint : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        // The leading "x" shows that appending keeps what is there and that decoding starts at the
        // given offset; it is also why the expected length is one less than the text's size.
        std::string text = "x";
        appendUTF8(text, codePoint);
        EXPECT_TRUE(isValidUTF8(text)) << static_cast<std::uint32_t>(codePoint);
        auto decoded = decodeUTF8(text, 1);
        EXPECT_EQ(static_cast<std::uint32_t>(decoded.codePoint), static_cast<std::uint32_t>(codePoint));
        EXPECT_EQ(decoded.length, text.size() - 1);
    }
    // A length of 1 lets a caller step to the very next byte and try again. Read that way,
    // "\xE2\x82" yields two replacement characters, the same count that the repair gives.
    for (std::string_view bytes : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\x80"}) {
        auto decoded = decodeUTF8(bytes, 0);
        EXPECT_EQ(static_cast<std::uint32_t>(decoded.codePoint), 0xFFFDu) << testing::PrintToString(std::string(bytes));
        EXPECT_EQ(decoded.length, 1u);
    }
}

TEST(Base64Test, EncodesAndDecodesBothAlphabets) {
    struct Case {
        std::string bytes;
        const char* standard;
        const char* url;
    };
    // Lengths of one to six bytes cover each amount of padding. The bytes FB FF split into the
    // six-bit values 62, 63 and 60, and the first two are where the alphabets differ: "+/8="
    // against "-_8=". The URL form keeps its padding too.
    const Case cases[] = {
        {"", "", ""},
        {"f", "Zg==", "Zg=="},
        {"fo", "Zm8=", "Zm8="},
        {"foo", "Zm9v", "Zm9v"},
        {"foob", "Zm9vYg==", "Zm9vYg=="},
        {"fooba", "Zm9vYmE=", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8=", "-_8="},
        {"\xFF\xFE\xFD\0"s, "//79AA==", "__79AA=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encoded(c.bytes), c.standard);
        EXPECT_EQ(base64Encoded(c.bytes, Base64Alphabet::url), c.url);
        EXPECT_EQ(base64Decoded(c.standard), c.bytes) << c.standard;
        EXPECT_EQ(base64Decoded(c.url, Base64Alphabet::url), c.bytes) << c.url;
    }
}

TEST(Base64Test, RefusesEveryTextOutsideTheStrictForm) {
    struct Case {
        const char* text;
        Base64Alphabet alphabet;
    };
    // Unused bits must be zero so that each byte string has a single encoding. "Zg==" is "f",
    // while the "h" of "Zh==" sets a bit that no byte takes up; "Zm9=" fails likewise, as "Zm8="
    // is the form for "fo". "Zm 9" has a valid length, so only its space can refuse it.
    const Case cases[] = {
        {"Zg", Base64Alphabet::standard},     // missing padding
        {"Zg=", Base64Alphabet::standard},    // short padding
        {"Zg===", Base64Alphabet::standard},  // too much padding
        {"Z===", Base64Alphabet::standard},  {"====", Base64Alphabet::standard},
        {"Zg=a", Base64Alphabet::standard},                                           // data after padding
        {"=Zg=", Base64Alphabet::standard},  {"Zg==Zg==", Base64Alphabet::standard},  // padding inside
        {"Zh==", Base64Alphabet::standard},                                           // unused bits set
        {"Zm9=", Base64Alphabet::standard},  {"Zm9v\n", Base64Alphabet::standard},    // white space
        {"Zm 9", Base64Alphabet::standard},  {"-_8=", Base64Alphabet::standard},      // the other alphabet
        {"+/8=", Base64Alphabet::url},       {"Zm9v!A==", Base64Alphabet::standard},
    };
    for (const auto& c : cases) EXPECT_EQ(base64Decoded(c.text, c.alphabet), std::nullopt) << c.text;
}

TEST(PercentEncodingTest, KeepsExactlyTheAllowedSet) {
    const std::string text = "aZ09-._~!$&'()*+,;=:@/?#[]% \"\x7F\xC3\xA9";
    struct Case {
        PercentEncodingSet allowed;
        const char* encoded;
    };
    // Letters and digits are kept unless `without` takes them out, as it does "a", which becomes
    // %61. Punctuation is kept only when the set names it, so the last row escapes even "-", "."
    // and "_". Escapes use upper-case digits.
    const Case cases[] = {
        {kUnreservedCharacters, "aZ09-._~%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A%40%2F%3F%23%5B%5D%25%20%22%7F%C3%A9"},
        {kHostCharacters, "aZ09-._~!$&'()*+,;=:%40%2F%3F%23[]%25%20%22%7F%C3%A9"},
        {PercentEncodingSet::alphanumericsAnd("-_."),
         "aZ09-._%7E%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A%40%2F%3F%23%5B%5D%25%20%22%7F%C3%A9"},
        {kUnreservedCharacters.without("~a"),
         "%61Z09-._%7E%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A%40%2F%3F%23%5B%5D%25%20%22%7F%C3%A9"},
        // "%" and bytes outside ASCII are never kept, whatever the set names.
        {PercentEncodingSet::alphanumericsAnd("% \xC3\xA9"),
         "aZ09%2D%2E%5F%7E%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A%40%2F%3F%23%5B%5D%25 %22%7F%C3%A9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentEncode(text, c.allowed), c.encoded);
        // Decoding takes no set: whichever characters were kept or escaped, each row leads back to
        // the same text.
        EXPECT_EQ(percentDecode(c.encoded), text);
    }
}

TEST(HTMLEscapingTest, EscapesMarkupAndQuoteCharactersOnly) {
    // Escaping does not look for existing entities: the "&" of "&amp;" is escaped again, so
    // escaping a text twice changes it twice.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain text, caf\xC3\xA9", "plain text, caf\xC3\xA9"},
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"a \"b\" & &amp;", "a &quot;b&quot; &amp; &amp;amp;"},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(htmlEscaped(text), escaped) << text;
}

TEST(HexTest, WritesTwoDigitsPerByteAndReadsEitherCase) {
    EXPECT_EQ(hexEncoded("\x00\x01\xAB\xFF"s, HexLetters::lower), "0001abff");
    EXPECT_EQ(hexEncoded("\x00\x01\xAB\xFF"s, HexLetters::upper), "0001ABFF");
    EXPECT_EQ(hexEncoded("", HexLetters::upper), "");
    std::string digits;
    // The refused characters sit right beside the accepted ranges: "/" and ":" around the digits,
    // "@" and "G" around A to F, "`" and "g" around a to f. A bound off by one would show as a
    // value other than -1.
    for (char c : std::string_view("09afAFg/:@`G")) digits += std::to_string(hexDigitValue(c)) + " ";
    EXPECT_EQ(digits, "0 9 10 15 10 15 -1 -1 -1 -1 -1 -1 ");
}

}  // namespace
}  // namespace platform::foundation
