// The platform server's demo mode, for the host runner and its tests: the server keeps connections
// alive and serves the worker fixture application (record worker, page, priming) with
// kGeneratedModules generated modules added and the demo record page (TestSupport/Worker/Fixture's
// "c/recordPage": a record quick action's page shows the record's fields from the worker's record data
// service and edits them through its draft manager); its priming record set is kDemoRecordTypes with
// `recordsPerType` records each, kDemoPageSize to a page; record GETs, PATCHes and pages find every
// primed record as the priming batch route answers it (the record table stores a record only once it is
// edited). The record browsing answers (object types, recently
// viewed records) come from that same set, and each type's quick actions gain "<type>.view" and
// "<type>.edit". Layouts, metadata, icons and uploads are the fixture routes. REST requests need an
// access token of the server's OAuth routes (the test user of TestUser.h signs in).
//
// With an `editLog`, the record edits the server takes are kept in that file and those it holds are
// applied at start (PlatformServer::keepRecordEdits), so the server of a later run holds what an earlier
// one was sent.
//
// A run's sync sends a request for every few dozen records, and a run reads none of them back: the
// request log keeps only the last kDemoRequestLogLimit (a caller that reads the requests lifts the limit,
// PlatformServer::setRequestLogLimit), so that what the log holds does not grow with the records. The
// record answers, like the priming ones, go uncompressed.
//
// Thread safety: as PlatformServer's start().
#pragma once

#include "TestSupport/PlatformServer/PlatformServer.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

inline constexpr std::array<const char*, 3> kDemoRecordTypes{"Account", "Contact", "Opportunity"};
inline constexpr long kDemoPageSize = 50;
inline constexpr int kDemoGeneratedModules = 50;
// The most recently viewed records the record browsing answers list, at most.
inline constexpr long kDemoRecentRecords = 10;
inline constexpr std::size_t kDemoRequestLogLimit = 64;

// Puts `server` in the demo mode and starts it. Throws std::runtime_error when the server cannot start
// or does not take the record set. REQUIRES: `server` is not running.
void startDemoMode(PlatformServer& server, long recordsPerType,
                   const std::optional<std::filesystem::path>& editLog = std::nullopt);

// The id of record `index` (from 1) of `type` in the demo record set, as the priming pages list it.
std::string demoRecordId(const std::string& type, long index);

}  // namespace testsupport
