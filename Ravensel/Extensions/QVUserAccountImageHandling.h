// Prepares the shared image downloader for the signed-in account, so that record images load from the
// user's instance as that user.
//
// Thread safety: may be called from any thread; the downloader (platform::ui::ImageLoader::shared()) is
// itself safe to use from any thread.
#pragma once

#include "Ravensel/Export.h"

namespace outside::quorvanesdk {
class QVUserAccount;
}

namespace ravensel {

// Sets two things on ImageLoader::shared(), for every image it loads from now on, on every screen:
// - the request header "User-Agent: iOS/<QVDeviceInfo::systemVersion()> (iPhone)", set again by each call;
// - when the account's credentials have an instance URL with a host and a current access token: the
//   cookie "sid" with that token for exactly that host, for 365 days. The downloader keeps it in memory
//   only and sends it over https, to that host, by loads that ask for stored cookies. A later call
//   replaces it; without an instance URL, host or token the stored cookies are left as they are.
RAVENSEL_EXPORT void setupCustomImageHandling(const outside::quorvanesdk::QVUserAccount& account);

}  // namespace ravensel
