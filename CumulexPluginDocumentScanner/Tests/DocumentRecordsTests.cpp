/*
 * Checks the JSON forms of options, documents and failures, and the conversion of recognised text
 * into documents with integer coordinates. The tests build their values in place and need no
 * scanner, picker or recogniser. Most pair an accepted input with near misses, so that a reader or
 * converter that becomes more lenient fails here.
 */
#include "CumulexPluginDocumentScanner/Document.h"
#include "CumulexPluginDocumentScanner/DocumentConversion.h"
#include "CumulexPluginDocumentScanner/DocumentScannerFailure.h"
#include "CumulexPluginDocumentScanner/DocumentScannerOptions.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cumulexplugindocumentscanner {
namespace {

using platform::foundation::JSON;
namespace recognition = platform::textrecognition;

// Three inputs must all decode to the default record: no keys, every key null, and a key the
// decoder does not know, which is ignored.
TEST(DocumentScannerOptionsTests, AbsentAndNullKeysLeaveFieldsAbsent) {
    const JSON nulls = {{"permissionRationaleText", nullptr}, {"imageSource", nullptr}, {"scriptHint", nullptr},
                        {"returnImageBytes", nullptr},        {"inputImageBytes", nullptr}};
    for (const JSON& json : {JSON::object(), nulls, JSON{{"unknownKey", 1}}}) {
        EXPECT_EQ(json.get<DocumentScannerOptions>(), DocumentScannerOptions{}) << json.dump();
    }
    // Every field is present here. returnImageBytes is false on purpose: a present false must stay
    // distinct from an absent flag.
    const JSON full = {{"permissionRationaleText", "To read receipts"}, {"imageSource", "PHOTO_LIBRARY"},
                       {"scriptHint", "KOREAN"},                         {"returnImageBytes", false},
                       {"inputImageBytes", {"a", "b"}}};
    EXPECT_EQ(full.get<DocumentScannerOptions>(),
              (DocumentScannerOptions{"To read receipts", DocumentScannerSource::PHOTO_LIBRARY, Script::KOREAN, false,
                                      std::vector<std::string>{"a", "b"}}));
}

TEST(DocumentScannerOptionsTests, WrongTypesAndUnknownCasesFailTheWholeRecord) {
    // The entries cover wrong types, unknown names, names in the wrong case and values that are
    // not objects. In the record with "INPUT_IMAGE" and "latin" the first field is valid, which
    // shows that one good field does not save the rest.
    const JSON cases[] = {
        {{"permissionRationaleText", 3}},
        {{"imageSource", "SCANNER"}},
        {{"imageSource", "photo_library"}},
        {{"imageSource", 1}},
        {{"scriptHint", "GREEK"}},
        {{"returnImageBytes", "true"}},
        {{"returnImageBytes", 1}},
        {{"inputImageBytes", "abc"}},
        {{"inputImageBytes", {"abc", 2}}},
        {{"imageSource", "INPUT_IMAGE"}, {"scriptHint", "latin"}},
        JSON::array(),
        JSON("INPUT_IMAGE"),
    };
    for (const auto& json : cases) {
        EXPECT_THROW(json.get<DocumentScannerOptions>(), std::invalid_argument) << json.dump();
    }
}

// The rationale text is the one absent field, so the expected object has no key for it. Decoding
// the result must give back equal options, which proves both directions use the same names.
TEST(DocumentScannerOptionsTests, EncodingWritesOnlyPresentFieldsAndRoundTrips) {
    EXPECT_EQ(JSON(DocumentScannerOptions{}), JSON::object());
    DocumentScannerOptions options{std::nullopt, DocumentScannerSource::INPUT_IMAGE, Script::DEVANAGARI, true,
                                   std::vector<std::string>{"QUJD"}};
    const JSON json = options;
    EXPECT_EQ(json, (JSON{{"imageSource", "INPUT_IMAGE"},
                          {"scriptHint", "DEVANAGARI"},
                          {"returnImageBytes", true},
                          {"inputImageBytes", {"QUJD"}}}));
    EXPECT_EQ(json.get<DocumentScannerOptions>(), options);
}

// One word repeated as element, line and block. The corners follow from the frame: x runs from 1
// to 1 + 3 = 4 and y from 2 to 2 + 4 = 6.
Document sampleDocument(std::optional<std::string> imageBytes) {
    TextElement word{"Hi", {1, 2, 3, 4}, {{1, 2}, {4, 2}, {4, 6}, {1, 6}}, {"en"}};
    TextLine line{"Hi", {1, 2, 3, 4}, {{1, 2}, {4, 2}, {4, 6}, {1, 6}}, {"en"}, {word}};
    TextBlock block{"Hi", {1, 2, 3, 4}, {{1, 2}, {4, 2}, {4, 6}, {1, 6}}, {"en"}, {line}};
    return Document{std::move(imageBytes), "Hi", {block}};
}

TEST(DocumentTests, ImageBytesIsLeftOutWhenAbsentAndEveryOtherFieldIsRequired) {
    const JSON without = sampleDocument(std::nullopt);
    EXPECT_FALSE(without.contains("imageBytes"));
    EXPECT_EQ(without["blocks"][0]["lines"][0]["elements"][0],
              (JSON{{"text", "Hi"},
                    {"frame", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}},
                    {"cornerPoints", {{{"x", 1}, {"y", 2}}, {{"x", 4}, {"y", 2}}, {{"x", 4}, {"y", 6}}, {{"x", 1}, {"y", 6}}}},
                    {"recognizedLangCodes", {"en"}}}));
    EXPECT_EQ(without.get<Document>(), sampleDocument(std::nullopt));
    const JSON with = sampleDocument("data:image/jpeg;base64,AA==");
    EXPECT_EQ(with.get<Document>(), sampleDocument("data:image/jpeg;base64,AA=="));

    // Each path names one required key, at depths from the document down to a single frame value.
    for (const char* path : {"/text", "/blocks", "/blocks/0/frame", "/blocks/0/lines/0/cornerPoints",
                             "/blocks/0/lines/0/elements/0/recognizedLangCodes", "/blocks/0/frame/height"}) {
        // A fresh copy each time, so exactly one key is missing. The parent pointer reaches the
        // enclosing object and back() gives the key to erase: "/blocks/0/frame/height" removes
        // "height" from the first block's frame.
        JSON broken = without;
        auto pointer = JSON::json_pointer(path);
        broken[pointer.parent_pointer()].erase(pointer.back());
        EXPECT_THROW(broken.get<Document>(), std::invalid_argument) << path;
    }
    // Decoding refuses a fraction, unlike the conversion from recognised text, which cuts 10.9
    // down to 10.
    JSON fractional = without;
    fractional["blocks"][0]["frame"]["x"] = 1.5;
    EXPECT_THROW(fractional.get<Document>(), std::invalid_argument);
}

TEST(DocumentScannerFailureTests, JsonAndDescription) {
    const auto& failure = DocumentScannerFailure::invalidInputImage();
    // The English text is expected because localized returns the key when the table has no entry
    // for it. A translated entry in the test's main bundle would change this result.
    EXPECT_EQ(JSON(failure).dump(), R"({"code":"INVALID_INPUT_IMAGE","message":"Invalid input image."})");
    EXPECT_EQ(failure.errorDescription(), "Invalid input image. [INVALID_INPUT_IMAGE]");
    EXPECT_EQ(JSON(failure).get<DocumentScannerFailure>(), failure);
    // The code is a valid string, so the missing message alone causes the throw.
    EXPECT_THROW((JSON{{"code", "X"}}).get<DocumentScannerFailure>(), std::invalid_argument);
    // Keeping pointers is sound because these factories return references to statics.
    const std::pair<const DocumentScannerFailure*, std::string> fixed[] = {
        {&DocumentScannerFailure::userDismissed(), "USER_DISMISSED"},
        {&DocumentScannerFailure::userDeniedPermissionToCamera(), "USER_DENIED_CAMERA_PERMISSION"},
        {&DocumentScannerFailure::userDeniedPermissionToPhotoLibrary(), "USER_DENIED_PHOTO_LIBRARY_PERMISSION"},
        {&DocumentScannerFailure::noSupportedCamera(), "NO_SUPPORTED_CAMERA"},
    };
    for (const auto& [made, code] : fixed) EXPECT_EQ(made->code(), code);
    EXPECT_EQ(DocumentScannerFailure::unknownReason("x").code(), "UNKNOWN_REASON");
}

TEST(DocumentConversionTests, CoordinatesTruncateTowardsZero) {
    EXPECT_EQ(toFrame({{10.9, -3.7}, {100.5, 20.2}}), (Frame{10, -3, 100, 20}));
    EXPECT_EQ(toFrame({{5, 5}, {-10.5, -2.9}}), (Frame{5, 5, 10, 2}));
    EXPECT_EQ(toPoint({-0.9, 7.99}), (Point{0, 7}));
    EXPECT_EQ(toPoint({-9223372036854775808.0, 0}), (Point{std::numeric_limits<std::int64_t>::min(), 0}));
}

TEST(DocumentConversionTests, ValuesOutsideTheIntegerRangeFailTheConversion) {
    // 9223372036854775808.0 is 2^63, one more than the largest 64-bit integer. The last value is
    // the next double below -2^63, since doubles of that size lie 2048 apart. Casting any of these
    // to an integer would be undefined behaviour, so the range check has to come first.
    const double bad[] = {std::nan(""), INFINITY, -INFINITY, 9223372036854775808.0, -9223372036854777856.0};
    for (double value : bad) {
        EXPECT_EQ(toPoint({value, 0}), std::nullopt) << value;
        EXPECT_EQ(toFrame({{0, 0}, {0, value}}), std::nullopt) << value;
    }
}

TEST(DocumentConversionTests, OneBadValueFailsTheWholeDocumentAndMissingTagsBecomeEmpty) {
    // The second language has no tag. It must become an empty string and not vanish, so the list
    // keeps one entry per recognised language.
    recognition::TextElement element{"Hi", {{1, 2}, {3, 4}}, {{1, 2}, {4, 2}, {4, 6}, {1, 6}}, {{"en"}, {std::nullopt}}};
    recognition::TextLine line{"Hi", {{1, 2}, {3, 4}}, {{1, 2}, {4, 2}, {4, 6}, {1, 6}}, {{"en"}}, {element}};
    recognition::Text text{"Hi", {{"Hi", {{1, 2}, {3, 4}}, {{1, 2}, {4, 2}, {4, 6}, {1, 6}}, {{"en"}}, {line}}}};

    auto document = toDocument(text, std::nullopt);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->blocks[0].lines[0].elements[0].recognizedLangCodes, (std::vector<std::string>{"en", ""}));

    // A single NaN in the deepest level is enough to lose the whole document; no partial result is
    // returned.
    text.blocks[0].lines[0].elements[0].cornerPoints[2].y = std::nan("");
    EXPECT_EQ(toDocument(text, std::nullopt), std::nullopt);
    // Empty text is a valid document without blocks, not a failed conversion.
    EXPECT_EQ(toDocument(recognition::Text{"", {}}, std::nullopt), (Document{std::nullopt, "", {}}));
}

}  // namespace
}  // namespace cumulexplugindocumentscanner
