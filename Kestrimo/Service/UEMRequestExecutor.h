// The static-resource source of the layout provider: finds the org static resource whose name is the
// layout name (up to its first ".") with an object query, then fetches that resource's body. Both
// requests go through the platform network, relative to the REST API root "/services/data/v56.0".
//
// Only the answer bytes count: the transport's error and the HTTP status are not looked at, so a
// transport failure surfaces as `noData`, and a body answer's bytes are passed on unchanged for the
// caller to decode.
//
// Thread safety: stateless; every operation may be called from any thread. Completions run exactly once,
// on the thread on which the transport completed (or on the calling thread when no request is sent).
#pragma once

#include "Kestrimo/Export.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Result.h"
#include "Tessaline/NetRequest.h"
#include "Tessaline/Network.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrimo {

class KESTRIMO_EXPORT UEMRequestExecutor {
public:
    struct Constants {
        static constexpr std::string_view apiVersion = "v56.0";
        static constexpr std::string_view baseApi = "/services/data/v56.0";
        static constexpr std::string_view queryApi = "/services/data/v56.0/query";
        static constexpr std::string_view resourceApi = "/services/data/v56.0/kobjects/StaticResource";
        static constexpr std::string_view recordsKey = "records";
        static constexpr std::string_view recordIdKey = "Id";
    };

    UEMRequestExecutor() = delete;

    // The record id of the static resource named by `name` (the part before its first "."). Fails with
    // KestrimoError fetchUEMFailure when no request URL forms; noData when the answer has no bytes, is
    // not a JSON object, or has no "records" array of objects; noUEMFound when "records" is empty or its
    // first object has no text "Id".
    static void getResourceId(const std::string& name, std::shared_ptr<tessaline::Network> network,
                              std::function<void(platform::foundation::Result<std::string>)> completion);
    // The bytes of the body of the static resource `recordId`, unchanged. Fails with fetchUEMFailure when
    // no request URL forms, noData when the answer has no bytes.
    static void getUEM(const std::string& recordId, std::shared_ptr<tessaline::Network> network,
                       std::function<void(platform::foundation::Result<platform::foundation::Data>)> completion);

    // GET `queryApi`?q=<the query for `name`>, the query text encoded as one query value; 60-second
    // time-out; `requiresAuthentication` absent. Nothing when no valid URL results.
    static std::optional<tessaline::NetRequest> createQueryNetRequest(const std::string& name);
    // GET `resourceApi`/<recordId as one encoded path segment>/body. Nothing when no valid URL results.
    static std::optional<tessaline::NetRequest> createResourceNetRequest(const std::string& recordId);
    // SELECT Id FROM StaticResource WHERE Name = '<name up to its first ".">', with "\" and "'" inside
    // the literal escaped by a backslash.
    static std::string xoqlQueryForName(const std::string& name);
};

}  // namespace kestrimo
