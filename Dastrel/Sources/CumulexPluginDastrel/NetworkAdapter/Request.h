// One HTTP request from script: method, path, optional host, query parameters, header fields, and a
// body that is either JSON text (`body`) or ready bytes with their multipart boundary (`bodyData`,
// `boundary`), plus the priority of its result's delivery and the caller's tracing context.
//
// Coded as {"method", "path", "host"?, "queryParams", "headers", "body"?, "bodyData"?, "boundary"?,
// "priority"?, "observabilityContext"?}: "queryParams" and "headers" are required flat text maps,
// optional members are written only when present, and bytes travel as an array of numbers.
//
// Thread safety: a value type.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/HTTPMethod.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/MultipartFormField.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/ObservabilityContext.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/RequestPriority.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/JSONFwd.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dastrel {

struct DASTREL_EXPORT Request {
    Request() = default;
    // Leaves `observabilityContext` absent: only a decoded request carries one.
    Request(HTTPMethod method, std::optional<std::string> host, std::string path,
            std::map<std::string, std::string> queryParams, std::map<std::string, std::string> headers,
            std::optional<std::string> body, std::optional<platform::foundation::Data> bodyData,
            std::optional<std::string> boundary, std::optional<RequestPriority> requestPriority)
        : method(method),
          path(std::move(path)),
          host(std::move(host)),
          queryParams(std::move(queryParams)),
          headers(std::move(headers)),
          body(std::move(body)),
          bodyData(std::move(bodyData)),
          boundary(std::move(boundary)),
          priority(requestPriority) {}

    // A copy of `request` (method, path, query parameters, header fields, priority) whose body is the
    // multipart/form-data body of `fields` with `boundary`; no host, no text body, no tracing context.
    // Names and file names are written with `"`, CR and LF as %22, %0D and %0A, so that they cannot end
    // their header; text values, MIME types and bytes are written as given.
    static Request multipartFormRequest(const Request& request, const std::vector<MultipartFormField>& fields,
                                        const std::string& boundary);

    HTTPMethod method = HTTPMethod::GET;
    std::string path;
    std::optional<std::string> host;
    std::map<std::string, std::string> queryParams;
    std::map<std::string, std::string> headers;
    std::optional<std::string> body;
    std::optional<platform::foundation::Data> bodyData;
    std::optional<std::string> boundary;
    std::optional<RequestPriority> priority;
    std::optional<ObservabilityContext> observabilityContext;
};

// from_json throws nlohmann::json::exception when a required member is missing or any member has the
// wrong kind; no request is half-built.
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const Request& request);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, Request& request);

}  // namespace dastrel
