// The one user the platform server signs in through its OAuth routes: name, password and ids. Tests and
// the demo host type these into the SDK's login screen.
//
// Thread safety: constants.
#pragma once

namespace testsupport::testuser {

inline constexpr const char* kUserName = "demo@tarvelle.test";
inline constexpr const char* kPassword = "demo-password";
inline constexpr const char* kUserId = "005DM0000000001AAA";
inline constexpr const char* kOrgId = "00DDM0000000001AAA";
inline constexpr const char* kDisplayName = "Demo User";
inline constexpr const char* kEmail = "demo@tarvelle.test";

}  // namespace testsupport::testuser
