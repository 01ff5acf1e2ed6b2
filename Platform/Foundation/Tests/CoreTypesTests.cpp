/*
 * Tests the basic value types: UUIDs, JSON, dates, the manual clock, URL requests, results and
 * type names. Many tests run a table of cases and print the input when one fails. The JSON tests
 * hold several routes to one answer: the parsers, the validator and the event reader must accept
 * and refuse the same texts, and the piecewise writer must match the serializer byte for byte.
 * ShapeReader and shapeOf reduce the event route and the parsed value to one common form for
 * comparison.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/JSONEvents.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Foundation/TypeName.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Foundation/UUID.h"
#include "TestSupport/NestedJSON.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <random>
#include <set>
#include <string_view>

namespace platform::foundation {
namespace {

TEST(UUIDTest, RandomIsUpperCaseVersion4AndRoundTrips) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        auto text = UUID::random().uuidString();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
        // Index 14 opens the third group and holds the version. Index 19 opens the fourth, where
        // the variant's fixed top bits 10 leave only 8, 9, A or B.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        auto parsed = UUID::fromString(text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->uuidString(), text);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(UUIDTest, ParsesEitherCaseAndRejectsOtherForms) {
    auto lower = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(lower->bytes()[0], 0xE6);
    // Most rows break the form in a single way. The last four keep the right length of 36, so a
    // length check alone would let them through; the leading space catches number parsing that
    // skips blanks.
    const char* rejected[] = {
        "",
        "E621E1F8C36C495A93FC0C247A3E6E5F",
        "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF",
        "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",
        "E621E1F8-C36C-495A-93FC+0C247A3E6E5F",
        "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        " 621E1F8-C36C-495A-93FC-0C247A3E6E5F",
    };
    for (const char* text : rejected) EXPECT_FALSE(UUID::fromString(text)) << text;
}

TEST(JSONTest, ParsesStrictJSONOnly) {
    EXPECT_TRUE(parseJSON(R"({"a":[1,2,{"b":null}]})"));
    EXPECT_TRUE(isJSON(R"({"a":[1,2,{"b":null}]})"));
    EXPECT_TRUE(isJSON("42"));
    const char* rejected[] = {
        "", "{\"a\":1,}", "[1,2,]", "{\"a\":1} // comment", "/* comment */ {}", "{'a':1}", "{\"a\":1} trailing", "NaN",
    };
    for (const char* text : rejected) {
        EXPECT_FALSE(parseJSON(text)) << text;
        EXPECT_FALSE(isJSON(text)) << text;
    }

    EXPECT_EQ(parseJSON("42"), JSON(42));
    EXPECT_EQ(parseJSON("\"text\""), JSON("text"));
    // With requireContainer a valid scalar is refused at the top level, while an empty array or
    // object still passes.
    EXPECT_FALSE(parseJSON("42", /*requireContainer=*/true));
    EXPECT_FALSE(parseJSON("null", /*requireContainer=*/true));
    EXPECT_TRUE(parseJSON("[]", /*requireContainer=*/true));
    EXPECT_TRUE(parseJSON("{}", /*requireContainer=*/true));
}

TEST(JSONTest, TextWrittenPieceByPieceIsTheTextOfTheWholeValue) {
    JSONTextWriter writer;
    // Keys are written in an order that is both alphabetical and that of insertion, so the
    // comparison holds whichever of the two the serializer follows.
    writer.beginObject();
    writer.key("a");
    writer.beginArray();
    writer.value(1);
    writer.beginObject();
    writer.endObject();
    writer.beginArray();
    writer.endArray();
    // A whole value may be put in the middle of a piecewise text; its invalid byte must come out
    // as the serializer writes it.
    writer.value(JSON{{"x", "bad \xFF byte"}, {"w", nullptr}});
    writer.endArray();
    writer.key("b\"\n");
    writer.beginObject();
    writer.key("c");
    writer.value("d");
    writer.key("e");
    writer.value(2.5);
    writer.endObject();
    writer.endObject();
    const JSON whole = {{"a", {1, JSON::object(), JSON::array(), {{"x", "bad \xFF byte"}, {"w", nullptr}}}},
                        {"b\"\n", {{"c", "d"}, {"e", 2.5}}}};
    EXPECT_EQ(writer.take(), toJSONString(whole));
    // Taking the text empties the writer, which can then start a new document, as the next lines
    // do.
    EXPECT_EQ(writer.take(), "");

    writer.beginArray();
    writer.endArray();
    EXPECT_EQ(writer.take(), "[]");
}

TEST(JSONTest, StringValuesAndKeysAreWrittenAsTheSerializerWritesThem) {
    // The invalid rows cover stray bytes, cut sequences, overlong forms, surrogates and code
    // points past U+10FFFF, alone and beside characters that need escaping. The length of 11 takes
    // in the literal's own terminator, so that text holds a NUL in the middle and another at the
    // end.
    const std::string cases[] = {
        "",
        "plain",
        R"({"id":"001","fields":{"Name":{"value":"A \"quoted\" name"}}})",
        "back\\slash at the end\\",
        "\"",
        "line\nbreak\ttab\x01\x1F",
        std::string("nul\0inside", 11),
        "del \x7F and caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
        "bad \xFF byte",
        "cut \xE2\x82",
        "overlong \xC0\xAF",
        "surrogate \xED\xA0\x80",
        "beyond \xF4\x90\x80\x80",
        "bad then quote \xFE\"",
        "quote \"and\" caf\xC3\xA9 then bad \xFF",
        "\"q\" \xE2\x82\xAC then\ttab",
        "valid run then stray \xC3\xA9\xE2\x82\xAC\x80 end",
        "run cut at the end \xF0\x9F\x98",
    };
    for (const auto& text : cases) {
        JSONTextWriter writer;
        writer.beginArray();
        writer.stringValue(text);
        // The second copy shows that the comma is placed and that nothing from the first string,
        // such as a cut sequence, spills into the next.
        writer.stringValue(text);
        writer.endArray();
        EXPECT_EQ(writer.take(), toJSONString(JSON::array({text, text}))) << text;

        writer.beginObject();
        writer.key(text);
        writer.stringValue(text);
        writer.endObject();
        JSON object = JSON::object();
        object[text] = text;
        EXPECT_EQ(writer.take(), toJSONString(object)) << text;
    }
}

// Rebuilds a document from its events: strings and containers as they are, other scalars as their kind.
class ShapeReader final : public JSONEventReader {
public:
    JSON shape;

    bool string(std::string& value) override {
        place(JSON(std::move(value)));
        return true;
    }
    bool scalar(Scalar kind) override {
        // The event carries only the kind of a scalar, so a wrong number or boolean value would
        // not show in the shape.
        place(kind == Scalar::null ? "null" : kind == Scalar::boolean ? "boolean" : "number");
        return true;
    }
    bool key(std::string& name) override {
        // One pending name is enough even for nested objects: place() uses it as soon as the value
        // begins, before any inner key can overwrite it.
        key_ = std::move(name);
        return true;
    }
    bool beginObject() override {
        open_.push_back(place(JSON::object()));
        return true;
    }
    bool endObject() override { return close(); }
    bool beginArray() override {
        open_.push_back(place(JSON::array()));
        return true;
    }
    bool endArray() override { return close(); }

private:
    // Puts `value` where the document's next value goes; answers where it is.
    JSON* place(JSON value) {
        // With no container open, the value is the document itself.
        if (open_.empty()) return &(shape = std::move(value));
        // A repeated key overwrites the earlier value, so the last one wins.
        if (open_.back()->is_object()) return &((*open_.back())[key_] = std::move(value));
        open_.back()->push_back(std::move(value));
        return &open_.back()->back();
    }
    bool close() {
        // Only the pointer goes; the finished container stays inside its parent. Every end event
        // must match an earlier begin, since popping an empty vector is undefined.
        open_.pop_back();
        return true;
    }

    // The containers still open, outermost first, all living inside `shape`. The pointers stay
    // valid because only the innermost container grows: that may move its finished children, but
    // never itself or its ancestors.
    std::vector<JSON*> open_;
    std::string key_;
};

// The value with every scalar but strings replaced by its kind, as ShapeReader sees it.
JSON shapeOf(const JSON& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return "boolean";
    if (value.is_number()) return "number";
    if (value.is_string()) return value;
    JSON shape = value.is_object() ? JSON::object() : JSON::array();
    for (auto member = value.begin(); member != value.end(); ++member) {
        // The iterator's key() may be called for objects only; on an array the library throws.
        if (value.is_object()) {
            shape[member.key()] = shapeOf(*member);
        } else {
            shape.push_back(shapeOf(*member));
        }
    }
    return shape;
}

TEST(JSONTest, EventsGiveTheDocumentParsingGives) {
    // The first text repeats "a", so the later empty array must replace the longer one on both
    // routes. The last two have no container at all.
    const char* texts[] = {R"({"a":[1,true,null,"x",{"b":{}}],"c":"\u00e9","a":[]})", R"([[],[{}],-0.5e3])", R"("t")",
                           "null"};
    for (const auto* text : texts) {
        ShapeReader reader;
        EXPECT_TRUE(readJSONEvents(text, reader)) << text;
        EXPECT_EQ(reader.shape, shapeOf(*parseJSON(text))) << text;
    }
}

TEST(JSONTest, RefusesNestingDeeperThanTheLimitLikeMalformedText) {
    using testsupport::nestedJSON;
    struct Case {
        std::string text;
        bool accepted;
    };
    // One level short of the limit, so a single enclosing array brings it exactly to the limit and
    // a second one takes it past.
    const std::string half = nestedJSON(kMaxJSONDepth - 1, "[", "]", "1");
    // A scalar at the centre adds no level, but "{}" does. Rows with `{"k":[` open two levels per
    // repeat, so half the limit reaches it exactly, provided the limit is even.
    const Case cases[] = {
        {nestedJSON(kMaxJSONDepth, "[", "]", ""), true},
        {nestedJSON(kMaxJSONDepth + 1, "[", "]", ""), false},
        {nestedJSON(kMaxJSONDepth, R"({"k":)", "}", "null"), true},
        {nestedJSON(kMaxJSONDepth + 1, R"({"k":)", "}", "null"), false},
        {nestedJSON(kMaxJSONDepth / 2, R"({"k":[)", "]}", ""), true},
        {nestedJSON(kMaxJSONDepth / 2, R"({"k":[)", "]}", "{}"), false},
        // Siblings do not add up: only the depth of one branch counts.
        {"[" + half + "," + half + "]", true},
        {"[" + half + ",[" + half + "]]", false},
        {nestedJSON(100000, "[", "]", ""), false},
    };
    for (const auto& c : cases) {
        // Failures print the size, since the longest text has 100000 levels.
        EXPECT_EQ(parseJSON(c.text).has_value(), c.accepted) << c.text.size();
        EXPECT_EQ(isJSON(c.text), c.accepted) << c.text.size();
        ShapeReader reader;
        EXPECT_EQ(readJSONEvents(c.text, reader), c.accepted) << c.text.size();
        if (c.accepted) {
            EXPECT_EQ(parseJSONOrThrow(c.text), *parseJSON(c.text));
        } else {
            EXPECT_THROW(parseJSONOrThrow(c.text), JSON::parse_error) << c.text.size();
        }
    }
    // Plain syntax errors throw the same type as excessive depth, so a caller needs only one
    // handler.
    EXPECT_THROW(parseJSONOrThrow("{\"a\":1,}"), JSON::parse_error);
    EXPECT_THROW(parseJSONOrThrow("{} trailing"), JSON::parse_error);
}

// The library's reader stops at a NUL byte as at the end of the text, and reports a number too large for a
// double as out of range: both are text that is not JSON, refused by every reader alike.
TEST(JSONTest, RefusesTextWithANulByteAndNumbersTooLargeForADouble) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the literal's full length. As a plain C string, "1\0" would end at the
    // NUL and be tested as the valid text "1".
    const std::string_view refused[] = {
        "1\0"sv,
        "123\0"sv,
        "{}\0{\"x\":1}"sv,
        "[1]\0"sv,
        "true\0 "sv,
        "\"text\"\0"sv,
        "\0"sv,
        "\0{}"sv,
        "{\"a\":\"b\0c\"}"sv,
        "1e999"sv,
        "-1e999"sv,
        "[1e999]"sv,
        "123123e100000"sv,
        "[123123e100000]"sv,
        "{\"a\":-1e400}"sv,
    };
    for (const auto text : refused) {
        const std::string shown(text.begin(), text.end());
        EXPECT_FALSE(parseJSON(text)) << shown;
        EXPECT_FALSE(isJSON(text)) << shown;
        ShapeReader reader;
        EXPECT_FALSE(readJSONEvents(text, reader)) << shown;
        EXPECT_THROW(parseJSONOrThrow(text), JSON::parse_error) << shown;
    }
    // An escaped NUL is a character like any other, and the largest doubles are numbers.
    EXPECT_EQ(parseJSON(R"(["a\u0000b"])"), JSON::array({std::string("a\0b", 3)}));
    EXPECT_EQ(parseJSONOrThrow("[1.7976931348623157e308,-1e308]"), JSON::array({1.7976931348623157e308, -1e308}));
}

TEST(JSONTest, DumpsInvalidUTF8WithoutThrowing) {
    // The literal is split because a hex escape takes every hex digit that follows: "\xC3b" would
    // be read as one oversized escape.
    JSON value = {{"bad", std::string("a\xFF\xC3"
                                      "b")}};
    std::string text;
    // By default the library's own dump throws on invalid UTF-8; here the result must be text that
    // parses again.
    ASSERT_NO_THROW(text = toJSONString(value));
    EXPECT_TRUE(parseJSON(text));
    EXPECT_EQ(toJSONString(JSON{{"k", "v"}}), R"({"k":"v"})");
}

TEST(JSONTest, OptionalMembersFollowTheRecordRules) {
    JSON object = JSON::object();
    // An empty optional leaves no member behind, not a null one.
    encodeOptional(object, "absent", std::optional<int>());
    encodeOptional(object, "present", std::optional<int>(3));
    EXPECT_EQ(object, JSON({{"present", 3}}));

    JSON decoded = {{"null", nullptr}, {"number", 5}, {"text", "t"}};
    EXPECT_EQ(decodeOptional<int>(decoded, "missing"), std::nullopt);
    // Null reads the same as a missing member, but a value of the wrong type throws. stringMember
    // is milder: a wrong type, or even a value that is not an object, gives no value.
    EXPECT_EQ(decodeOptional<int>(decoded, "null"), std::nullopt);
    EXPECT_EQ(decodeOptional<int>(decoded, "number"), 5);
    EXPECT_THROW(decodeOptional<int>(decoded, "text"), JSON::exception);
    EXPECT_EQ(stringMember(decoded, "text"), "t");
    EXPECT_EQ(stringMember(decoded, "number"), std::nullopt);
    EXPECT_EQ(stringMember(JSON::array(), "text"), std::nullopt);
}

TEST(DateTest, ConvertsMillisecondsAndTheReferenceEpoch) {
    auto date = Date::fromMillisecondsSince1970(1'700'000'000'123.5);
    EXPECT_DOUBLE_EQ(date.secondsSince1970(), 1'700'000'000.1235);
    EXPECT_DOUBLE_EQ(date.millisecondsSince1970(), 1'700'000'000'123.5);
    EXPECT_EQ(date.integerMillisecondsSince1970(), 1'700'000'000'123);
    // Parts of a millisecond round down, not towards zero, so -1.5 gives -2.
    EXPECT_EQ(Date::fromMillisecondsSince1970(-1.5).integerMillisecondsSince1970(), -2);
    // The reference date is the start of 2001 in UTC: 31 years with 8 leap days are 11323 days,
    // and times 86400 that is 978307200 seconds.
    EXPECT_DOUBLE_EQ(Date::fromSecondsSinceReferenceDate(0).secondsSince1970(), 978'307'200.0);
    EXPECT_DOUBLE_EQ(Date::fromSecondsSince1970(978'307'201.0).secondsSinceReferenceDate(), 1.0);
    EXPECT_LT(date, date.addingSeconds(0.001));
    EXPECT_DOUBLE_EQ(date.addingSeconds(2.5).secondsSince(date), 2.5);
}

// A double's seconds tell whole milliseconds apart up to 2^42 s (about 139,000 years) either side of 1970;
// the samples spread over every binade of that range, both signs, through each way a date is made again.
TEST(DateTest, WholeMillisecondsComeBackInEveryYearTheTypeTellsApart) {
    // In milliseconds this is about 4.4e15, below 2^53, so each sample converts to a double
    // exactly and any loss comes from Date.
    constexpr std::int64_t kLimit = (std::int64_t{1} << 42) * 1000;
    // The fixed seed repeats the same samples on every run, so a failure can be reproduced.
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> binades(0, 52);
    for (int i = 0; i < 200'000; ++i) {
        // The exponent is drawn first, since a uniform draw over the whole range would hardly ever
        // pick a small number. Exponent 10 gives 512 to 1023, exponent 0 gives only 0, and
        // exponent 52 is cut to the limit.
        const std::int64_t high = std::min(std::int64_t{1} << binades(random), kLimit);
        auto milliseconds = std::uniform_int_distribution<std::int64_t>(high / 2, high - 1)(random);
        if (random() & 1) milliseconds = -milliseconds;
        const auto date = Date::fromMillisecondsSince1970(double(milliseconds));
        ASSERT_EQ(date.integerMillisecondsSince1970(), milliseconds);
        ASSERT_EQ(Date::fromMillisecondsSince1970(date.millisecondsSince1970()).integerMillisecondsSince1970(),
                  milliseconds);
        ASSERT_EQ(Date::fromSecondsSinceReferenceDate(date.secondsSinceReferenceDate()).integerMillisecondsSince1970(),
                  milliseconds);
    }
}

// A whole millisecond is kept in every year; what lies below one, by more than a microsecond (or than the
// round-off of a double far from 1970), rounds down.
TEST(DateTest, WholeMillisecondsAreKeptAndPartsOfOneRoundDown) {
    // The first row lies just past 2^33 seconds, where neighbouring doubles are about 1.9
    // microseconds apart. The seconds cannot hold .001 exactly, so a bare floor could lose the
    // millisecond. In contrast, 0.997 is 3 microseconds short of the next one, beyond the
    // tolerance, and gives 0.
    struct Case {
        double milliseconds;
        std::int64_t whole;
    } cases[] = {
        {8'589'934'592'001, 8'589'934'592'001},
        {-4'294'967'296'001, -4'294'967'296'001},
        {1'700'000'000'123.5, 1'700'000'000'123},
        {1'700'000'000'123.997, 1'700'000'000'123},
        {-1.5, -2},
        {-0.25, -1},
        {0.997, 0},
        {8'589'934'592'001.5, 8'589'934'592'001},
        {8'589'934'592'001.98, 8'589'934'592'001},
        {-4'294'967'296'001.5, -4'294'967'296'002},
        {4'102'444'800'000.75, 4'102'444'800'000},
    };
    for (const auto& c : cases) {
        // Seventeen digits are enough to tell any two doubles apart in the failure message.
        EXPECT_EQ(Date::fromMillisecondsSince1970(c.milliseconds).integerMillisecondsSince1970(), c.whole)
            << std::setprecision(17) << c.milliseconds;
    }
}

TEST(ManualClockTest, AdvanceMovesBothReadingsAndNotifiesObservers) {
    ManualClock clock(Date::fromSecondsSince1970(100));
    int calls = 0;
    Date seenByObserver;
    auto token = clock.addObserver([&] {
        ++calls;
        // Reading the clock inside the callback shows that observers run after the time has moved,
        // not before.
        seenByObserver = clock.now();
    });
    clock.advanceSeconds(1.5);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(clock.now().secondsSince1970(), 101.5);
    EXPECT_DOUBLE_EQ(seenByObserver.secondsSince1970(), 101.5);
    EXPECT_EQ(clock.uptime(), std::chrono::milliseconds(1500));

    // Setting the time may go backwards and still notifies observers, but uptime stays at 1.5
    // seconds because only advancing moves it.
    clock.setNow(Date::fromSecondsSince1970(50));
    EXPECT_EQ(calls, 2);
    EXPECT_DOUBLE_EQ(clock.now().secondsSince1970(), 50);
    EXPECT_EQ(clock.uptime(), std::chrono::milliseconds(1500));

    clock.removeObserver(token);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(calls, 2);
}

TEST(ManualClockTest, ObserverMayRemoveItselfWhileRunning) {
    ManualClock clock;
    int calls = 0;
    std::uint64_t token = 0;
    // The callback captures `token` by reference because its value is known only after addObserver
    // returns. That is in time, as the callback first runs on the advance below.
    token = clock.addObserver([&] {
        ++calls;
        clock.removeObserver(token);
    });
    clock.advanceSeconds(1);
    // The second advance finds no observer left, so the count stays at one.
    clock.advanceSeconds(1);
    EXPECT_EQ(calls, 1);
}

TEST(URLRequestTest, HeadersIgnoreLetterCase) {
    URLRequest request(*URL::fromString("https://example.com/"));
    EXPECT_EQ(request.httpMethod(), "GET");
    request.setHTTPMethod("post");
    EXPECT_EQ(request.httpMethod(), "POST");

    request.setValue("text/plain", "Content-Type");
    // Setting replaces the value under any letter case but keeps the first spelling of the name,
    // while adding joins the values with a comma and a space.
    request.setValue("application/json", "content-type");
    request.addValue("gzip", "Accept-Encoding");
    request.addValue("br", "ACCEPT-ENCODING");
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(request.allHTTPHeaderFields(),
              (Headers{{"Content-Type", "application/json"}, {"Accept-Encoding", "gzip, br"}}));
    EXPECT_EQ(request.value("CONTENT-TYPE"), "application/json");

    // Setting no value removes the header, again whatever its letter case.
    request.setValue(std::nullopt, "CONTENT-type");
    EXPECT_EQ(request.value("Content-Type"), std::nullopt);
    EXPECT_EQ(request.allHTTPHeaderFields().size(), 1u);

    // A response keeps repeated headers as separate entries, and a lookup by name gives the first.
    HTTPURLResponse response(request.url(), 200, {{"Set-Cookie", "a"}, {"set-cookie", "b"}});
    EXPECT_EQ(response.value("SET-COOKIE"), "a");
    EXPECT_EQ(response.allHeaderFields().size(), 2u);
}

TEST(ResultTest, CarriesValueOrError) {
    auto ok = Result<int>::success(7);
    EXPECT_TRUE(ok.isSuccess());
    EXPECT_EQ(ok.get(), 7);
    auto failed = Result<int>::failure(makeError(GenericError("broken")));
    EXPECT_TRUE(failed.isFailure());
    EXPECT_STREQ(failed.error()->what(), "broken");
    // For a failure, get() throws a GenericError, caught here through its base type Error.
    EXPECT_THROW(failed.get(), Error);
    EXPECT_TRUE(Result<void>::success().isSuccess());
    EXPECT_EQ(Result<void>::failure(makeError(GenericError("x"))).error()->description(), "x");
}

TEST(TypeNameTest, NamesTypesAsWrittenNotMangled) {
    // The expected names carry their full namespace, and a template shows its argument in angle
    // brackets.
    EXPECT_EQ(typeName(typeid(ManualClock)), "platform::foundation::ManualClock");
    EXPECT_EQ(typeName(typeid(Result<int>)), "platform::foundation::Result<int>");
    EXPECT_EQ(typeName(typeid(int)), "int");
}

}  // namespace
}  // namespace platform::foundation
