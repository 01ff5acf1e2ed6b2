// The platform server's demo mode, for the host runner and its tests: the server keeps connections
// alive and serves the worker fixture application (record worker, page, priming) with
// kGeneratedModules generated modules added; its priming record set is kDemoRecordTypes with
// `recordsPerType` records each, kDemoPageSize to a page; every primed record is also in the record
// table, so record GETs and pages find it. Layouts, metadata, quick actions, icons and uploads are the
// fixture routes. REST requests need an access token of the server's OAuth routes (the test user of
// TestUser.h signs in).
//
// Thread safety: as PlatformServer's start().
#pragma once

#include "TestSupport/PlatformServer/PlatformServer.h"

#include <array>
#include <string>

namespace testsupport {

inline constexpr std::array<const char*, 3> kDemoRecordTypes{"Account", "Contact", "Opportunity"};
inline constexpr long kDemoPageSize = 50;
inline constexpr int kDemoGeneratedModules = 50;

// Puts `server` in the demo mode and starts it. Throws std::runtime_error when the server cannot start
// or does not take the record set. REQUIRES: `server` is not running.
void startDemoMode(PlatformServer& server, long recordsPerType);

// The id of record `index` (from 1) of `type` in the demo record set, as the priming pages list it.
std::string demoRecordId(const std::string& type, long index);

}  // namespace testsupport
