/*
 * Wraps ICU so that callers pass and receive UTF-8. Transformations convert to UTF-16, run the ICU
 * call through `written`, which sizes the buffer, and convert back; ASCII input skips this where
 * the result is the same. Comparison, plural rules and compact numbers take ICU objects from
 * caches that each thread keeps per locale. The current locale is the one state shared between
 * threads, held under a mutex; the functions that take a locale do not consult it. When ICU has no
 * object for a locale, callers get a plain fallback instead of an error.
 */
#include "Platform/Foundation/UnicodeText.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/unumberformatter.h>
#include <unicode/upluralrules.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::foundation {

namespace {

std::mutex currentLocaleMutex;

// The locale set by setCurrentLocale, guarded by currentLocaleMutex; never destroyed, as texts are
// compared and formatted on any thread, also while the process exits.
std::optional<std::string>& chosenLocale() {
    static auto* locale = new std::optional<std::string>();
    return *locale;
}

// ICU's locale identifier for `locale`: "_" between the subtags.
std::string icuLocale(std::string_view locale) {
    std::string identifier(locale);
    // "tr-TR" and "tr_TR" become the same identifier, so they also share one cache entry in
    // PerThreadCache.
    std::replace(identifier.begin(), identifier.end(), '-', '_');
    return identifier;
}

std::u16string toUTF16(std::string_view text) {
    std::u16string utf16(text.size(), u'\0');  // UTF-8 never needs more UTF-16 units than bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Ill-formed input becomes U+FFFD instead of an error. Should the call still fail, the result
    // is empty.
    u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    utf16.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return utf16;
}

std::string toUTF8(const std::u16string& text) {
    std::string utf8(text.size() * 3, '\0');  // one UTF-16 unit never needs more than three bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The bound of three bytes holds for surrogate pairs too: two units reserve six bytes and need
    // four. An unpaired surrogate is written as U+FFFD, which takes exactly three.
    u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    utf8.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return utf8;
}

// Runs an ICU function that writes UTF-16 into a buffer of a given capacity, growing the buffer once
// when the first guess was too small.
template <class Write>
std::u16string written(std::size_t guess, Write write) {
    // `write` may run twice, so it must produce the same text each time. Folding "Straße" starts
    // with 6 units, overflows, and runs again with the 7 that "strasse" needs. A guess of 0 is
    // raised to 1 so that the buffer has room for at least one unit.
    std::u16string result(std::max<std::size_t>(guess, 1), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = write(result.data(), static_cast<int32_t>(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = write(result.data(), static_cast<int32_t>(result.size()), &status);
    }
    // A result that exactly fills the buffer has no terminating zero, which ICU reports as a
    // warning. U_FAILURE ignores warnings, so such a result is kept. A real failure gives an empty
    // string, which callers cannot tell from an empty result.
    if (U_FAILURE(status)) return {};
    result.resize(static_cast<std::size_t>(length));
    return result;
}

bool isASCII(std::string_view text) {
    // True for empty text as well, so empty input takes the ASCII path of the callers.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool hasTurkicCasing(std::string_view locale) {
    // Takes the part before the first separator: "tr-TR" gives "tr", and a bare "az" is taken
    // whole. The match is case-sensitive, so "TR" does not count.
    const auto language = locale.substr(0, locale.find_first_of("_-"));
    return language == "tr" || language == "az";
}

// ICU objects of one kind by locale, opened on first use by each thread: collators and plural rules
// may not be used by two threads at once, so every thread keeps its own.
template <class Object, void (*close)(Object*)>
class PerThreadCache {
public:
    using Open = Object* (*)(const char* locale, UErrorCode* status);

    // The object for `locale`; null when ICU cannot open one.
    Object* get(std::string_view locale, Open open) {
        // `open` is used only on the first request for a locale, so one cache must always be given
        // the same opener. The returned pointer belongs to the cache; callers must not close it or
        // hand it to another thread.
        auto identifier = icuLocale(locale);
        auto it = objects_.find(identifier);
        if (it == objects_.end()) {
            UErrorCode status = U_ZERO_ERROR;
            Object* object = open(identifier.c_str(), &status);
            if (U_FAILURE(status)) {
                // An opener can fail after it has created its object, as openCollator does when
                // setting the attribute fails, so the object is closed here.
                if (object) close(object);
                object = nullptr;
            }
            // A failure is stored too, as null, so later calls on this thread do not try to open
            // that locale again. The unique_ptr does not call its deleter for null.
            it = objects_.emplace(std::move(identifier), Handle(object, close)).first;
        }
        return it->second.get();
    }

private:
    using Handle = std::unique_ptr<Object, void (*)(Object*)>;
    // Entries are not removed, so an object lives until its thread ends, when the thread_local
    // cache closes it.
    std::map<std::string, Handle, std::less<>> objects_;
};

UCollator* openCollator(const char* locale, UErrorCode* status) {
    UCollator* collator = ucol_open(locale, status);
    // Canonically equivalent texts (composed or decomposed accents) must compare as equal.
    if (U_SUCCESS(*status)) ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    return collator;
}

UPluralRules* openPluralRules(const char* locale, UErrorCode* status) { return uplrules_open(locale, status); }

UNumberFormatter* openCompactFormatter(const char* locale, UErrorCode* status) {
    // The -1 tells ICU that the skeleton string ends with a zero.
    return unumf_openForSkeletonAndLocale(u"compact-short", -1, locale, status);
}

}  // namespace

std::string currentLocale() {
    {
        std::lock_guard lock(currentLocaleMutex);
        // The copy is made while the lock is held; a reference returned from here could change
        // under the caller when setCurrentLocale runs.
        if (const auto& chosen = chosenLocale()) return *chosen;
    }
    return uloc_getDefault();
}

void setCurrentLocale(std::string identifier) {
    std::lock_guard lock(currentLocaleMutex);
    chosenLocale() = std::move(identifier);
}

std::string normalizedNFC(std::string_view text) {
    // ASCII text is already in NFC, so a copy is enough.
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be closed.
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return std::string(text);
    const auto utf16 = toUTF16(text);
    // "e" followed by U+0301 goes in as two units and comes out as the single unit U+00E9. Without
    // the instance above the text is returned unchanged, but a failure in this call gives an empty
    // string.
    return toUTF8(written(utf16.size(), [&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        return unorm2_normalize(nfc, utf16.data(), static_cast<int32_t>(utf16.size()), buffer, capacity, error);
    }));
}

std::string foldedCase(std::string_view text) { return foldedCase(text, ""); }

std::string foldedCase(std::string_view text, std::string_view locale) {
    const bool turkic = hasTurkicCasing(locale);
    // Turkic locales cannot use the shortcut even for ASCII, because "I" folds to the non-ASCII
    // "ı" there.
    if (!turkic && isASCII(text)) {
        // ASCII folds to its lower case letters, without the round trip through UTF-16.
        std::string folded(text);
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return folded;
    }
    const uint32_t options = turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT;
    const auto utf16 = toUTF16(text);
    return toUTF8(written(utf16.size(), [&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        return u_strFoldCase(buffer, capacity, utf16.data(), static_cast<int32_t>(utf16.size()), options, error);
    }));
}

std::string lowercased(std::string_view text) {
    if (isASCII(text)) return foldedCase(text);  // ASCII lower-cases as it folds
    const auto utf16 = toUTF16(text);
    return toUTF8(written(utf16.size(), [&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        // Some letters grow: "İ" is one unit and lower-cases to two, "i" and a combining dot, so
        // `written` makes its second call.
        return u_strToLower(buffer, capacity, utf16.data(), static_cast<int32_t>(utf16.size()), "", error);
    }));
}

std::weak_ordering localizedCompare(std::string_view left, std::string_view right, std::string_view locale) {
    // Being thread_local, the cache needs no lock, and the cost of opening a collator is paid once
    // per thread and locale.
    thread_local PerThreadCache<UCollator, ucol_close> collators;
    UCollator* collator = collators.get(locale, openCollator);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator ? ucol_strcollUTF8(collator, left.data(), static_cast<int32_t>(left.size()), right.data(),
                                    static_cast<int32_t>(right.size()), &status)
                 : UCOL_EQUAL;
    // Without a usable collator the order falls back to plain byte order, in which only identical
    // texts are equivalent. The UCOL_EQUAL above merely fills `result` for that case and is not
    // read.
    if (!collator || U_FAILURE(status)) return left.compare(right) <=> 0;
    if (result == UCOL_LESS) return std::weak_ordering::less;
    if (result == UCOL_GREATER) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

std::string_view pluralKeyword(PluralCategory category) {
    switch (category) {
        case PluralCategory::zero: return "zero";
        case PluralCategory::one: return "one";
        case PluralCategory::two: return "two";
        case PluralCategory::few: return "few";
        case PluralCategory::many: return "many";
        case PluralCategory::other: return "other";
    }
    // Reached only for a value outside the enumerators, which a cast could produce. The returned
    // views point at string literals and stay valid.
    return "other";
}

PluralCategory pluralCategory(std::int64_t number, std::string_view locale) {
    thread_local PerThreadCache<UPluralRules, uplrules_close> rules;
    UPluralRules* localeRules = rules.get(locale, openPluralRules);
    if (!localeRules) return PluralCategory::other;
    // ICU answers with the keyword as text, such as "one" for 1 in "en". The longest, "other", has
    // five units, so the guess of 8 avoids a second call.
    const auto keyword = written(8, [&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        return uplrules_select(localeRules, static_cast<double>(number), buffer, capacity, error);
    });
    static constexpr std::array categories = {PluralCategory::zero, PluralCategory::one, PluralCategory::two,
                                              PluralCategory::few,  PluralCategory::many};
    const auto name = toUTF8(keyword);
    // `other` is not in the list because it is the fall-through: an empty keyword after a failed
    // selection also ends there.
    for (auto category : categories) {
        if (name == pluralKeyword(category)) return category;
    }
    return PluralCategory::other;
}

std::string compactNumber(std::int64_t number, std::string_view locale) {
    thread_local PerThreadCache<UNumberFormatter, unumf_close> formatters;
    UNumberFormatter* formatter = formatters.get(locale, openCompactFormatter);
    if (!formatter) return std::to_string(number);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UFormattedNumber, void (*)(UFormattedNumber*)> result(unumf_openResult(&status),
                                                                         unumf_closeResult);
    // If opening the result failed, `status` already holds the error and ICU does nothing here, so
    // the single check below covers both calls.
    unumf_formatInt(formatter, number, result.get(), &status);
    if (U_FAILURE(status)) return std::to_string(number);
    const auto text = written(16, [&](UChar* buffer, int32_t capacity, UErrorCode* error) {
        return unumf_resultToString(result.get(), buffer, capacity, error);
    });
    // 1500 in "en" gives "1.5K". An empty text means that reading the result failed, so the plain
    // digits are returned, as in the other failure cases.
    return text.empty() ? std::to_string(number) : toUTF8(text);
}

}  // namespace platform::foundation
