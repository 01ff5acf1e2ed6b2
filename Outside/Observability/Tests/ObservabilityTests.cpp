/*
 * Checks the JSON form of schema messages and the uploader's request and outcomes, without a
 * network. The schema tests convert real generated messages both ways and feed in values that must
 * be refused. The uploader test runs against a provider that keeps each request and answers before
 * sendRequest returns, so results can be inspected right after each upload.
 */
#include "Outside/Observability/ObservabilityUploader.h"
#include "Outside/Observability/SchemaData.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_ErrorStatus.pb.h"
#include "Outside/Observability/Schemas/Qv_OfflineApp_Priming.pb.h"
#include "Platform/Foundation/JSON.h"

#include <gtest/gtest.h>

namespace outside::observability {
namespace {

using platform::foundation::JSON;
using platform::foundation::Result;

TEST(SchemaDataTest, MessagesRoundTripThroughEventAttributes) {
    Qv_OfflineApp_Priming priming;
    priming.add_objects_list("Account");
    priming.add_objects_list("Contact");
    // Above 2147483647, the largest signed 32-bit value, so a conversion that narrowed the number
    // to that type would be noticed.
    priming.set_total_records(4000000000u);
    priming.set_is_success(true);

    JSON value = schemaDataJSON(priming);
    EXPECT_EQ(value["@type"], "outside.observability.Qv_OfflineApp_Priming");
    EXPECT_EQ(value["objectsList"], (JSON{"Account", "Contact"}));
    EXPECT_EQ(value["isFullSync"], false);  // empty values are written too
    EXPECT_EQ(value["statusMessage"], "");

    // Going through text and back shows that the value survives being stored or sent, not just
    // being handed over in memory.
    auto back = messageFromSchemaData(JSON::parse(value.dump()));
    ASSERT_TRUE(back);
    auto* typed = dynamic_cast<Qv_OfflineApp_Priming*>(back.get());
    ASSERT_NE(typed, nullptr);
    // Comparing the serialized bytes covers all the fields at once, including those the test never
    // set.
    EXPECT_EQ(typed->SerializeAsString(), priming.SerializeAsString());

    Qv_OfflineApp_ErrorStatus error;
    error.set_status_message("failed");
    EXPECT_EQ(schemaDataJSON(error)["statusMessage"], "failed");
    EXPECT_TRUE(schemaDataJSON(error).contains("isSuccess"));
}

TEST(SchemaDataTest, UnknownOrMalformedValuesGiveNothing) {
    // The four values fail at different steps: not an object, no type name, a type name that is
    // not known, and a field whose text cannot be read as a boolean.
    for (const char* text : {R"("text")", R"({"isSuccess": true})", R"({"@type": "no.Such"})",
                             R"({"@type": "outside.observability.Qv_OfflineApp_Status", "isSuccess": "maybe"})"}) {
        EXPECT_EQ(messageFromSchemaData(JSON::parse(text)), nullptr) << text;
    }
}

// Records the request and answers with a scripted status or error.
class ScriptedProvider : public InstrumentationProvider {
public:
    platform::foundation::URL baseURL() const override {
        return *platform::foundation::URL::fromString("https://o11y.example.com/base");
    }
    std::string appName() const override { return "app"; }
    std::string appVersion() const override { return "1(1)"; }
    std::optional<AppPayload> appPayload() const override { return std::nullopt; }
    std::string deviceModel() const override { return "device"; }
    std::string appExperience() const override { return "experience"; }
    std::shared_ptr<ObservabilityStore> store(const std::string&) override { return nullptr; }
    // The error is looked at first, so once it is set the scripted status no longer matters.
    void sendRequest(const platform::foundation::URLRequest& request, std::shared_ptr<const InstrumentationContext>,
                     SendCompletion completion) override {
        requests.push_back(request);
        if (error) {
            completion(std::nullopt, std::nullopt, error);
        } else {
            completion(std::string("ok"), platform::foundation::HTTPURLResponse(request.url(), status, {}), nullptr);
        }
    }
    ConnectionType connectionType() const override { return ConnectionType::wifi; }

    std::vector<platform::foundation::URLRequest> requests;
    int status = 200;
    platform::foundation::ErrorPtr error;
};

TEST(ObservabilityUploaderTest, PostsPayloadAndMapsOutcomes) {
    auto provider = std::make_shared<ScriptedProvider>();
    ObservabilityUploader uploader(provider);
    std::vector<Result<void>> results;
    // Captures the results by reference, which works because every completion runs while the test
    // is still in scope.
    auto record = [&](Result<void> result) { results.push_back(std::move(result)); };

    uploader.upload("\x01\x02", ObservabilityUploader::kProtobufContentType, nullptr, record);
    ASSERT_EQ(provider->requests.size(), 1u);
    // This reference points into the provider's vector and may dangle once another upload appends
    // to it, so the request checks come before the next upload.
    const auto& request = provider->requests[0];
    // The base URL's own path is kept: /base is followed by the default upload path.
    EXPECT_EQ(request.url().absoluteString(), "https://o11y.example.com/base/observability/upload");
    EXPECT_EQ(request.httpMethod(), "POST");
    EXPECT_EQ(request.value("Content-Type"), "application/x-protobuf");
    EXPECT_EQ(request.httpBody(), "\x01\x02");

    provider->status = 503;
    uploader.upload("x", "text/plain", nullptr, record);
    // The status is still 503 here, but the provider now answers with the error and no response,
    // so the third result carries the transport's error.
    provider->error = platform::foundation::makeError(platform::foundation::GenericError("offline"));
    uploader.upload("x", "text/plain", nullptr, record);

    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].isSuccess());
    // The cast proves that the refusal arrives as the uploader's own error type, from which a
    // caller can read the status.
    auto refused = std::dynamic_pointer_cast<const ObservabilityUploader::UploadError>(results[1].error());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->statusCode(), 503);
    EXPECT_EQ(results[2].error()->description(), "offline");
}

}  // namespace
}  // namespace outside::observability
