/*
 * Wraps libcurl's cookie engine: the cookies live in a share handle, and an easy handle attached
 * to it is the way in for direct reads and changes. Setting a cookie checks it against the URL,
 * writes it as one line of libcurl's list format and hands that over; listing takes libcurl's
 * lines and parses them back. Two layers of locks work together: controlMutex_ keeps the easy
 * handle to one thread at a time, and libcurl takes locks_ through the callbacks when it touches
 * shared data.
 */
#include "Platform/Net/CookieJar.h"

#include "Platform/Net/NetError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

namespace platform::net {

namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

std::string lowercase(std::string text) {
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Whether `host` is `domain` or one of its subdomains.
bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    // The dot test stops a mere text suffix from matching. For domain "example.com" (11), host
    // "a.example.com" (13) has its dot at 13 - 11 - 1 = 1 and matches; "badexample.com" (14) has
    // "d" at index 2 and does not.
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

// Keeps empty fields, so a cookie with an empty value still gives seven. The views point into the
// text behind `line` and must not outlive it.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// A line of libcurl's cookie list (Netscape format): domain, subdomains flag, path, secure, expiry,
// name, value; "#HttpOnly_" before the domain marks an HTTP-only cookie.
std::optional<Cookie> parseCookieLine(std::string_view line) {
    Cookie cookie;
    if (line.starts_with(kHttpOnlyPrefix)) {
        cookie.httpOnly = true;
        line.remove_prefix(kHttpOnlyPrefix.size());
    }
    const auto fields = splitTabs(line);
    if (fields.size() != 7) return std::nullopt;
    // Puts the subdomains flag into the form Cookie::domain uses, a leading dot, unless the dot is
    // there already.
    if (fields[1] == "TRUE" && !fields[0].starts_with('.')) cookie.domain.push_back('.');
    cookie.domain.append(fields[0]);
    cookie.path = std::string(fields[2]);
    cookie.secure = fields[3] == "TRUE";
    // An expiry of 0, or text that is no number, leaves `expires` empty: a cookie for the session.
    const long long expiry = std::atoll(std::string(fields[4]).c_str());
    if (expiry > 0) cookie.expires = foundation::Date::fromSecondsSince1970(static_cast<double>(expiry));
    cookie.name = std::string(fields[5]);
    cookie.value = std::string(fields[6]);
    return cookie;
}

std::string cookieLine(const Cookie& cookie, const std::string& domain, bool subdomains) {
    // 0 stands for a session cookie in this format, so a real date is rounded up and kept at 1 or
    // more. A date of 0 or before 1970 becomes 1, which is long past, and does not turn into a
    // cookie that lasts.
    const long long expiry =
        cookie.expires ? std::max(1LL, static_cast<long long>(std::ceil(cookie.expires->secondsSince1970()))) : 0;
    std::string line = cookie.httpOnly ? std::string(kHttpOnlyPrefix) : std::string();
    if (subdomains) line += '.';
    line += domain;
    line += subdomains ? "\tTRUE\t" : "\tFALSE\t";
    line += cookie.path.empty() ? "/" : cookie.path;
    line += cookie.secure ? "\tTRUE\t" : "\tFALSE\t";
    line += std::to_string(expiry) + "\t" + cookie.name + "\t" + cookie.value;
    return line;
}

}  // namespace

CookieJar::CookieJar() {
    share_ = curl_share_init();
    control_ = curl_easy_init();
    // The tests run left to right and stop at the first failure, so a null handle is never
    // configured. The lock callbacks and their user data are in place before the control handle
    // joins the share.
    if (!share_ || !control_ || curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK ||
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CookieJar::lock) != CURLSHE_OK ||
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CookieJar::unlock) != CURLSHE_OK ||
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this) != CURLSHE_OK ||
        curl_easy_setopt(control_, CURLOPT_SHARE, share_) != CURLE_OK ||
        curl_easy_setopt(control_, CURLOPT_COOKIEFILE, "") != CURLE_OK) {
        // The destructor does not run when a constructor throws, so whatever was made is freed
        // here.
        if (control_) curl_easy_cleanup(control_);
        if (share_) curl_share_cleanup(share_);
        throw NetError(NetError::Kind::other);
    }
}

CookieJar::~CookieJar() {
    // The easy handle goes first: libcurl refuses to free a share handle that is still in use.
    curl_easy_cleanup(control_);
    curl_share_cleanup(share_);
}

void CookieJar::lock(CURL*, curl_lock_data data, curl_lock_access, void* jar) {
    // One mutex for each kind of shared data. The access kind is ignored, so readers exclude each
    // other too.
    static_cast<CookieJar*>(jar)->locks_.at(static_cast<std::size_t>(data)).lock();
}

void CookieJar::unlock(CURL*, curl_lock_data data, void* jar) {
    static_cast<CookieJar*>(jar)->locks_.at(static_cast<std::size_t>(data)).unlock();
}

bool CookieJar::set(const Cookie& cookie, const foundation::URL& url) {
    const auto scheme = url.scheme();
    const auto host = url.host();
    if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty()) return false;
    if (!isValidCookieName(cookie.name) || !isValidCookieValue(cookie.value) || !isValidCookieValue(cookie.path) ||
        !isValidCookieValue(cookie.domain) || (!cookie.path.empty() && !cookie.path.starts_with('/'))) {
        return false;
    }
    const bool subdomains = cookie.domain.starts_with('.');
    // An empty domain means the URL's host alone. ".Example.com" gives "example.com" with
    // subdomains on; "." leaves nothing and is refused below.
    const std::string domain = cookie.domain.empty() ? *host : lowercase(cookie.domain.substr(subdomains ? 1 : 0));
    if (domain.empty() || !domainMatches(*host, domain)) return false;

    const std::string line = cookieLine(cookie, domain, subdomains);
    std::lock_guard guard(controlMutex_);
    return curl_easy_setopt(control_, CURLOPT_COOKIELIST, line.c_str()) == CURLE_OK;
}

std::vector<Cookie> CookieJar::all() const {
    curl_slist* list = nullptr;
    {
        std::lock_guard guard(controlMutex_);
        if (curl_easy_getinfo(control_, CURLINFO_COOKIELIST, &list) != CURLE_OK) return {};
    }
    // The caller owns the list libcurl returns; this frees it on each way out, also when an
    // allocation throws.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(list, &curl_slist_free_all);
    std::vector<Cookie> cookies;
    const auto now = static_cast<double>(std::time(nullptr));
    for (auto* item = list; item; item = item->next) {
        auto cookie = parseCookieLine(item->data);
        // The list may still hold cookies that have ended, so they are filtered out here; session
        // cookies always pass.
        if (cookie && (!cookie->expires || cookie->expires->secondsSince1970() > now))
            cookies.push_back(std::move(*cookie));
    }
    return cookies;
}

void CookieJar::clear() {
    std::lock_guard guard(controlMutex_);
    // "ALL" is libcurl's command to erase every cookie, here those in the share that the transfers
    // use.
    curl_easy_setopt(control_, CURLOPT_COOKIELIST, "ALL");
}

}  // namespace platform::net
