/*
 * Checks how a JSON form description turns into the bytes of a multipart upload.
 * MultiPartBody::decode reads the description, fields(store) swaps file handles for stored bytes,
 * and Request::multipartFormRequest builds a new request from those fields and a boundary. The
 * tests cover the exact output, what the new request keeps, escaping of names, and failures when
 * decoding or looking up files.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/MultiPartBody.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/Request.h"
#include "Dastrel/Tests/NetworkTestSupport.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace dastrel {
namespace {

using platform::foundation::JSON;

const std::string kBoundary = "6F1E3C1A-8B6E-4B5D-9C71-0D2A4E5F6A7B";

// Sets a host, a text body and tracing along with the fields a rebuild keeps, so that dropping
// them can be seen.
Request postRequest() {
    Request request(HTTPMethod::POST, "example.com", "/services/data/upload", {{"q", "1"}},
                    {{"Authorization", "Bearer x"}}, R"({"namedEntries": []})", std::nullopt, std::nullopt,
                    RequestPriority::high);
    request.observabilityContext = ObservabilityContext{"root", true, "trace"};
    return request;
}

TEST(MultipartBodyTest, BuildsTheExactBodyWithTextPartsFirst) {
    testing::InMemoryBinaryStore store;
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    store.put("https://dastrelbinarystore/a", std::string("\x89PNG\0\r\n", 7));
    store.put("https://dastrelbinarystore/empty", "");
    // The title is listed second here but comes out first; the two files keep their order.
    auto body = MultiPartBody::decode(JSON::parse(R"({"namedEntries": [
        {"name": "file1", "value": {"handle": "https://dastrelbinarystore/a", "name": "a.png", "type": "image/png"}},
        {"name": "title", "value": "Grüße"},
        {"name": "file2", "value": {"handle": "https://dastrelbinarystore/empty", "name": "e.txt", "type": "text/plain"}}
    ], "ignored": 1})"));

    auto rebuilt = Request::multipartFormRequest(postRequest(), body.fields(store), kBoundary);

    const std::string B = kBoundary;
    // The "e" stands in a literal of its own because a hex escape would take it in as another
    // digit. The empty file still gets a part, with just a line break after its blank line, and no
    // line break follows the final dashes.
    std::string expected = "--" + B + "\r\n" +
                           "Content-Disposition: form-data; name=\"title\"\r\n"
                           "Content-Type: text/plain; charset=ISO-8859-1\r\n"
                           "Content-Transfer-Encoding: 8bit\r\n"
                           "\r\n"
                           "Gr\xC3\xBC\xC3\x9F"
                           "e\r\n" +
                           "--" + B + "\r\n" +
                           "Content-Disposition: form-data; name=\"file1\"; filename=\"a.png\"\r\n"
                           "Content-Type: image/png\r\n"
                           "\r\n" +
                           std::string("\x89PNG\0\r\n", 7) + "\r\n" + "--" + B + "\r\n" +
                           "Content-Disposition: form-data; name=\"file2\"; filename=\"e.txt\"\r\n"
                           "Content-Type: text/plain\r\n"
                           "\r\n"
                           "\r\n" +
                           "--" + B + "--";
    ASSERT_TRUE(rebuilt.bodyData);
    EXPECT_EQ(*rebuilt.bodyData, expected);
    EXPECT_EQ(rebuilt.boundary, kBoundary);
}

TEST(MultipartBodyTest, RebuiltRequestKeepsRoutingAndDropsHostBodyAndTracing) {
    auto rebuilt = Request::multipartFormRequest(postRequest(), {MultipartFormField::text("a", "b")}, kBoundary);
    EXPECT_EQ(rebuilt.method, HTTPMethod::POST);
    EXPECT_EQ(rebuilt.path, "/services/data/upload");
    EXPECT_EQ(rebuilt.queryParams, (std::map<std::string, std::string>{{"q", "1"}}));
    // No content type is added here; the boundary travels in its own field.
    EXPECT_EQ(rebuilt.headers, (std::map<std::string, std::string>{{"Authorization", "Bearer x"}}));
    EXPECT_EQ(rebuilt.priority, RequestPriority::high);
    EXPECT_FALSE(rebuilt.host);
    EXPECT_FALSE(rebuilt.body);
    EXPECT_FALSE(rebuilt.observabilityContext);
    auto json = JSON(rebuilt);
    EXPECT_FALSE(json.contains("host"));
    EXPECT_FALSE(json.contains("body"));
    EXPECT_FALSE(json.contains("observabilityContext"));
}

TEST(MultipartBodyTest, NamesAndFileNamesCannotBreakOutOfTheirHeader) {
    auto rebuilt = Request::multipartFormRequest(
        postRequest(),
        {MultipartFormField::text("x\"\r\nX-Injected: 1", "v"),
         MultipartFormField::data("f\"", "bytes", "evil\r\n\r\n--" + kBoundary + "\".txt", "text/plain")},
        kBoundary);
    const auto& body = *rebuilt.bodyData;
    // Quotes, carriage returns and line feeds are percent-encoded: x" followed by a line break
    // becomes x%22%0D%0A, so the rest stays inside the quoted name.
    EXPECT_NE(body.find("name=\"x%22%0D%0AX-Injected: 1\"\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"f%22\"; filename=\"evil%0D%0A%0D%0A--" + kBoundary + "%22.txt\"\r\n"),
              std::string::npos);
    EXPECT_EQ(body.find("\r\nX-Injected"), std::string::npos);
}

TEST(MultipartBodyTest, DescriptionsThatDoNotDecode) {
    // In order: a number as value, a file without a type, an entry without a name, an object
    // instead of a list, no namedEntries key, and a list at the top level.
    const char* cases[] = {
        R"({"namedEntries": [{"name": "n", "value": 5}]})",
        R"({"namedEntries": [{"name": "f", "value": {"handle": "h", "name": "a.png"}}]})",
        R"({"namedEntries": [{"value": "v"}]})",
        R"({"namedEntries": {"name": "n", "value": "v"}})",
        R"({"entries": []})",
        R"(["namedEntries"])",
    };
    for (const char* text : cases) {
        EXPECT_THROW(MultiPartBody::decode(JSON::parse(text)), JSON::exception) << text;
    }
}

TEST(MultipartBodyTest, MissingFileBytesFailTheResolution) {
    testing::InMemoryBinaryStore store;
    auto body = MultiPartBody::decode(JSON::parse(R"({"namedEntries": [
        {"name": "t", "value": "v"},
        {"name": "f", "value": {"handle": "https://dastrelbinarystore/missing", "name": "a", "type": "b"}}]})"));
    // Decoding does not need the file bytes, so it succeeds; the missing handle shows up in
    // fields, which then throws instead of returning the text field alone.
    EXPECT_EQ(body.stringFields, (std::vector<MultipartStringField>{{"t", "v"}}));
    EXPECT_THROW(body.fields(store), FormFieldError);
}

}  // namespace
}  // namespace dastrel
