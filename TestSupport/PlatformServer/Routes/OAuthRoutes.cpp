/*
 * Answers the OAuth token and identity requests for the one test user. The token route parses a
 * form body and, by its grant_type, has OAuthTokens check a password or a refresh token and issue
 * new tokens. The identity route accepts an access token from that same store and answers with the
 * user's profile. Both handlers hold the context's token store, so what one issues the other
 * recognizes.
 */
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "TestSupport/PlatformServer/Routes/FixtureRoutes.h"
#include "TestSupport/PlatformServer/TestUser.h"

#include <map>

namespace testsupport {

namespace {

using platform::foundation::JSON;

// The members of an "application/x-www-form-urlencoded" body.
std::map<std::string, std::string> formFields(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // The bound is inclusive so that the piece after a final '&' is visited too; a piece without
    // '=' adds no field. For "a=1&b", start goes 0, 4, 6: "a=1" is stored, "b" is skipped, and 6
    // is past the size of 5.
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const auto pair = body.substr(start, end - start);
        const auto equals = pair.find('=');
        if (equals != std::string::npos) {
            auto decode = [](std::string text) {
                // '+' must become a space before percent-decoding, or an encoded plus would be
                // turned into a space as well: "a+b%2Bc" gives "a b+c". Text that cannot be
                // decoded counts as empty.
                for (auto& c : text) c = c == '+' ? ' ' : c;
                return platform::foundation::percentDecode(text).value_or("");
            };
            // Splitting at the first '=' lets a value contain further ones. A repeated name keeps
            // its last value.
            fields[decode(pair.substr(0, equals))] = decode(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return fields;
}

ServerResponse oauthError(const char* error, const char* description) {
    return ServerResponse::json(
        platform::foundation::toJSONString(JSON{{"error", error}, {"error_description", description}}), 400);
}

std::string instanceURL(const RecordedRequest& request) {
    auto base = baseURLOf(request);
    // Relies on baseURLOf ending in "/", as identity does when it appends "images/profile.png".
    base.pop_back();  // no trailing "/"
    return base;
}

ServerResponse token(const RecordedRequest& request, OAuthTokens& tokens) {
    // Not const, because operator[] adds an empty value for an absent field. A body without
    // grant_type therefore ends at unsupported_grant_type instead of throwing.
    auto fields = formFields(request.body);
    const auto grantType = fields["grant_type"];
    if (grantType == "password") {
        const auto grant = tokens.passwordGrant(fields["username"], fields["password"]);
        if (!grant) return oauthError("invalid_grant", "authentication failure");
        const auto instance = instanceURL(request);
        return ServerResponse::json(platform::foundation::toJSONString(
            JSON{{"access_token", grant->accessToken},
                 {"refresh_token", grant->refreshToken},
                 {"instance_url", instance},
                 {"id", instance + "/id/" + testuser::kOrgId + "/" + testuser::kUserId},
                 {"token_type", "Bearer"}}));
    }
    if (grantType == "refresh_token") {
        // The answer has no refresh_token: the one sent stays valid in the store, so the client
        // keeps using it.
        const auto access = tokens.refresh(fields["refresh_token"]);
        if (!access) return oauthError("invalid_grant", "expired access/refresh token");
        return ServerResponse::json(platform::foundation::toJSONString(
            JSON{{"access_token", *access}, {"instance_url", instanceURL(request)}, {"token_type", "Bearer"}}));
    }
    return oauthError("unsupported_grant_type", "grant type not supported");
}

ServerResponse identity(const RecordedRequest& request, const OAuthTokens& tokens) {
    const auto authorization = request.header("Authorization").value_or("");
    const std::string prefix = "Bearer ";
    // rfind with position 0 matches only at the start of the header. It has to be tested first,
    // since substr would throw on a header shorter than the prefix; an absent header fails here
    // too.
    if (authorization.rfind(prefix, 0) != 0 || !tokens.isValidAccessToken(authorization.substr(prefix.size()))) {
        return ServerResponse::text("Bad_OAuth_Token", 403);
    }
    // Comes after the token check, so a bad token gets 403 even when the ids in the path are
    // wrong.
    if (request.decodedMatch(1) != testuser::kOrgId || request.decodedMatch(2) != testuser::kUserId) {
        return ServerResponse::notFound();
    }
    return ServerResponse::json(
        platform::foundation::toJSONString(JSON{{"user_id", testuser::kUserId},
                                                {"organization_id", testuser::kOrgId},
                                                {"username", testuser::kUserName},
                                                {"email", testuser::kEmail},
                                                {"display_name", testuser::kDisplayName},
                                                {"photos", {{"picture", baseURLOf(request) + "images/profile.png"}}}}));
}

}  // namespace

void addOAuthRoutes(RouteTable& table, const FixtureContext& context) {
    auto tokens = context.tokens;
    table.addExact("POST", "/services/oauth2/token",
                   [tokens](const RecordedRequest& request) { return token(request, *tokens); });
    table.add("GET", std::regex("/id/([^/]+)/([^/]+)"),
              [tokens](const RecordedRequest& request) { return identity(request, *tokens); });
}

}  // namespace testsupport
