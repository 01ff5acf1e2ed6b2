/*
 * Turns a checked request into a configured libcurl easy handle, gathers the answer through
 * callbacks and converts the outcome into a Response or a NetError. The constructor validates
 * first, then sets connection options, method, body and headers. While libcurl runs the handle,
 * onHeader and onBody fill the response fields and record whether anything arrived or the body
 * grew too large. Once the transfer ends, the retry check comes first, and result comes last
 * because it moves the collected headers and body out.
 */
#include "Platform/Net/Transfer.h"

#include "Platform/Net/NetError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>

namespace platform::net {

namespace {

using foundation::ErrorPtr;
using foundation::Result;

template <class Value>
void setOption(CURL* handle, CURLoption option, Value value) {
    // curl_easy_setopt is variadic and converts nothing, so Value must already be the type the
    // option reads: 1L rather than 1 for a long, curl_off_t for the _LARGE options, a typed null
    // for strings.
    if (const CURLcode code = curl_easy_setopt(handle, option, value); code != CURLE_OK) {
        throw NetError(NetError::Kind::other, static_cast<int>(code));
    }
}

bool isTokenCharacter(char c) {
    // isalnum is undefined for negative values, which a plain char above 0x7F can be, hence the
    // cast.
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isTokenCharacter); }

// Field values may hold visible characters, spaces, tabs and bytes above 0x7F; never CR, LF or NUL.
bool isFieldValue(std::string_view text) {
    // An empty value passes; setHeaders has a special form for it.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
}

std::string_view trimmed(std::string_view text) {
    // CR and LF count as space because onHeader gets each line with its line ending.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The smaller positive limit of the two, in milliseconds; 0 for none.
long timeoutMilliseconds(double requestSeconds, double sessionSeconds) {
    double limit = 0;
    for (double seconds : {requestSeconds, sessionSeconds}) {
        // Zero, negative and NaN limits fail the first test and so count as no limit. With 30 and
        // 60 the result is 30000, with 0 and 60 it is 60000.
        if (seconds > 0 && (limit == 0 || seconds < limit)) limit = seconds;
    }
    if (limit == 0) return 0;
    // Rounds up and keeps at least 1, since libcurl takes 0 as no timeout: 0.0004 s becomes 0.4
    // ms, then 1 ms instead of 0. The upper bound also gives an infinite limit a finite value
    // before the cast.
    return static_cast<long>(std::clamp(std::ceil(limit * 1000.0), 1.0, 1e12));
}

bool hasHeader(const foundation::URLRequest& request, std::string_view name) { return request.value(name).has_value(); }

// The kind of NetError for a libcurl failure.
NetError::Kind errorKindFor(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return NetError::Kind::timeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return NetError::Kind::cannotConnect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CLIENTCERT: return NetError::Kind::tls;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return NetError::Kind::invalidURL;
        case CURLE_TOO_MANY_REDIRECTS: return NetError::Kind::tooManyRedirects;
        case CURLE_FILESIZE_EXCEEDED: return NetError::Kind::responseTooLarge;
        // Send and receive errors end here too; result passes the libcurl code along with the
        // kind, so the detail is kept.
        default: return NetError::Kind::other;
    }
}

}  // namespace

Transfer::Transfer(std::uint64_t identifier, foundation::URLRequest request, const TransferSettings& settings)
    : identifier_(identifier), request_(std::move(request)), maximumBodyBytes_(settings.maximumBodyBytes) {
    // All checks on the request run before the handle exists, so a throw here has nothing to
    // release.
    const auto scheme = request_.url().scheme();
    const auto host = request_.url().host();
    if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty()) {
        throw NetError(NetError::Kind::invalidURL);
    }
    if (!isToken(request_.httpMethod())) throw NetError(NetError::Kind::invalidRequest);
    for (const auto& [name, value] : request_.allHTTPHeaderFields()) {
        if (!isToken(name) || !isFieldValue(value)) throw NetError(NetError::Kind::invalidRequest);
    }
    handle_ = curl_easy_init();
    if (!handle_) throw NetError(NetError::Kind::other);
    // A constructor that throws never gets its destructor run, so whatever setUp allocated before
    // failing must be released here.
    try {
        setUp(settings);
    } catch (...) {
        curl_easy_cleanup(handle_);
        curl_slist_free_all(headerList_);
        throw;
    }
}

Transfer::~Transfer() {
    // The handle goes first because it still refers to the header list, which libcurl neither
    // copies nor frees.
    curl_easy_cleanup(handle_);
    curl_slist_free_all(headerList_);
}

void Transfer::setUp(const TransferSettings& settings) {
    // libcurl copies string options, so the temporary string may end with this statement.
    // CURLOPT_POSTFIELDS is the exception, see setMethodAndBody.
    setOption(handle_, CURLOPT_URL, request_.url().absoluteString().c_str());
    setOption(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets are chosen by the server, so they are held to the same two schemes as the
    // first URL.
    setOption(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Without this libcurl may use signals for timeouts, which does not work in a process with
    // several threads.
    setOption(handle_, CURLOPT_NOSIGNAL, 1L);
    // TransferLoop::finishDone gets from a finished easy handle back to its Transfer through this
    // pointer, which is why the object must not move.
    setOption(handle_, CURLOPT_PRIVATE, this);
    setOption(handle_, CURLOPT_TIMEOUT_MS,
              timeoutMilliseconds(request_.timeoutInterval(), settings.timeoutIntervalForRequest));
    setOption(handle_, CURLOPT_FOLLOWLOCATION, settings.followRedirects ? 1L : 0L);
    setOption(handle_, CURLOPT_MAXREDIRS, settings.maximumRedirects);
    setOption(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host; VERIFYPEER alone checks only the chain.
    setOption(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings.trustStore) {
        // No file or folder of authorities: the connection trusts exactly the session's store.
        setOption(handle_, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
        setOption(handle_, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        // libcurl calls install with the TLS context of a new connection, before the handshake.
        // The store is passed as a plain pointer, so its owner must outlive the transfer.
        setOption(handle_, CURLOPT_SSL_CTX_FUNCTION, &TrustStore::install);
        setOption(handle_, CURLOPT_SSL_CTX_DATA, settings.trustStore);
    }
    setOption(handle_, CURLOPT_SHARE, settings.cookieShare);
    setOption(handle_, CURLOPT_COOKIEFILE, "");       // turns the cookie engine on; reads no file
    setOption(handle_, CURLOPT_ACCEPT_ENCODING, "");  // offer every encoding libcurl decodes
    // A declared length over the limit fails before the body comes (a HEAD answer declares one it does not
    // send); onBody holds the decoded body itself to the limit.
    if (request_.httpMethod() != "HEAD") {
        // The limit is an unsigned size but the option is signed, so a larger limit is capped at
        // the greatest curl_off_t instead of turning negative.
        setOption(handle_, CURLOPT_MAXFILESIZE_LARGE,
                  static_cast<curl_off_t>(std::min<std::uint64_t>(maximumBodyBytes_, std::numeric_limits<curl_off_t>::max())));
    }
    setOption(handle_, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    setOption(handle_, CURLOPT_HEADERDATA, this);
    setOption(handle_, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    setOption(handle_, CURLOPT_WRITEDATA, this);
    setMethodAndBody();
    setHeaders();
}

void Transfer::setMethodAndBody() {
    const std::string& method = request_.httpMethod();
    const auto& body = request_.httpBody();
    if (method == "HEAD") {
        // NOBODY makes libcurl send HEAD and not wait for a body; a request body is ignored for
        // this method.
        setOption(handle_, CURLOPT_NOBODY, 1L);
        return;
    }
    if (body || method == "POST" || method == "PUT" || method == "PATCH") {
        // libcurl keeps the POSTFIELDS pointer without copying. The body lives in the const
        // request_ and this array is static, so both outlast the handle's use of them.
        static const char kEmpty[] = "";
        // The explicit size lets the body contain NUL bytes; otherwise libcurl would measure it
        // with strlen.
        setOption(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
        setOption(handle_, CURLOPT_POSTFIELDS, body ? body->data() : kEmpty);
    }
    if (method != "GET" && method != "POST") {
        // POSTFIELDS switches the handle to POST, so another method with a body needs its name put
        // back: PUT with 5 bytes is sent as a POST of 5 bytes whose request line says PUT. DELETE
        // without a body only has its name replaced.
        setOption(handle_, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "GET" && body) {
        // A plain GET is libcurl's default, but a body has just turned this one into a POST.
        setOption(handle_, CURLOPT_CUSTOMREQUEST, "GET");
    }
}

void Transfer::setHeaders() {
    for (const auto& [name, value] : request_.allHTTPHeaderFields()) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        addHeaderLine(value.empty() ? name + ";" : name + ": " + value);
    }
    // An empty "Name:" keeps libcurl from adding that header of its own.
    if (!hasHeader(request_, "Expect")) addHeaderLine("Expect:");
    // For a POST body libcurl would otherwise declare a form content type that the caller never
    // gave.
    if (!hasHeader(request_, "Content-Type")) addHeaderLine("Content-Type:");
    setOption(handle_, CURLOPT_HTTPHEADER, headerList_);
}

void Transfer::addHeaderLine(std::string_view line) {
    // The append copies the line and returns null on failure, leaving the old list intact.
    // headerList_ changes only on success, so the constructor's cleanup can still free what was
    // built.
    curl_slist* extended = curl_slist_append(headerList_, std::string(line).c_str());
    if (!extended) throw NetError(NetError::Kind::other);
    headerList_ = extended;
}

std::size_t Transfer::onHeader(char* data, std::size_t size, std::size_t count, void* transfer) {
    auto& self = *static_cast<Transfer*>(transfer);
    const std::string_view line(data, size * count);
    const std::string_view content = trimmed(line);
    // Set even for a status line or a blank line: once the server has answered at all,
    // prepareRetryOnFreshConnection must refuse.
    self.received_ = true;
    if (line.starts_with("HTTP/")) {
        self.responseHeaders_.clear();  // a new response: an interim 1xx, or the next one after a redirect
    } else if (!content.empty() && (line.front() == ' ' || line.front() == '\t')) {
        // A line that starts with a space or tab continues the previous value: "X-A: one" followed
        // by "  two" gives "one two".
        if (!self.responseHeaders_.empty()) self.responseHeaders_.back().second += " " + std::string(content);
    } else if (const auto colon = content.find(':'); colon != std::string_view::npos) {
        self.responseHeaders_.emplace_back(std::string(trimmed(content.substr(0, colon))),
                                           std::string(trimmed(content.substr(colon + 1))));
    }
    return size * count;
}

std::size_t Transfer::onBody(char* data, std::size_t size, std::size_t count, void* transfer) {
    auto& self = *static_cast<Transfer*>(transfer);
    self.received_ = true;
    // body_ never exceeds the limit, so the subtraction cannot wrap, whereas adding the sizes
    // might. With a limit of 10 and 8 bytes stored, a chunk of 2 fits and a chunk of 3 stops the
    // transfer.
    if (size * count > self.maximumBodyBytes_ - self.body_.size()) {
        self.tooLarge_ = true;
        return CURL_WRITEFUNC_ERROR;  // stops the transfer
    }
    self.body_.append(data, size * count);
    return size * count;
}

bool Transfer::prepareRetryOnFreshConnection(CURLcode code) {
    if (retried_ || received_) return false;
    // These are the codes a connection closed by the server produces; a timeout or a TLS failure
    // is not retried.
    if (code != CURLE_SEND_ERROR && code != CURLE_RECV_ERROR && code != CURLE_GOT_NOTHING) return false;
    // Trivially destructible: the transfer thread may still run here while the process exits.
    static constexpr std::array<std::string_view, 5> kRepeatable{"GET", "HEAD", "PUT", "DELETE", "OPTIONS"};
    if (std::ranges::find(kRepeatable, request_.httpMethod()) == kRepeatable.end()) return false;
    long connects = 0;
    // A count of 0 means the request went out on a kept connection. If a connection was opened for
    // it, a stale one was not the cause and a repeat is refused.
    if (curl_easy_getinfo(handle_, CURLINFO_NUM_CONNECTS, &connects) != CURLE_OK || connects != 0) return false;
    retried_ = true;
    return curl_easy_setopt(handle_, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK;
}

Result<Response> Transfer::result(CURLcode code) {
    // Tested before the code, because libcurl reports a stop by onBody as a write error, which
    // errorKindFor would map to other.
    if (tooLarge_) return Result<Response>::failure(foundation::makeError(NetError(NetError::Kind::responseTooLarge)));
    if (code != CURLE_OK) {
        return Result<Response>::failure(foundation::makeError(NetError(errorKindFor(code), static_cast<int>(code))));
    }
    long status = 0;
    long redirects = 0;
    char* effectiveURL = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(handle_, CURLINFO_REDIRECT_COUNT, &redirects);
    curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effectiveURL);
    if (status <= 0) return Result<Response>::failure(foundation::makeError(NetError(NetError::Kind::other)));

    std::optional<foundation::URL> url;
    // The response carries the last URL only after a redirect; otherwise, or if that text gives no
    // URL, it carries the request's own.
    if (redirects > 0 && effectiveURL) url = foundation::URL::fromString(effectiveURL);
    foundation::HTTPURLResponse response(url.value_or(request_.url()), static_cast<int>(status),
                                         std::move(responseHeaders_));
    return Result<Response>::success(Response(std::move(response), std::move(body_)));
}

}  // namespace platform::net
