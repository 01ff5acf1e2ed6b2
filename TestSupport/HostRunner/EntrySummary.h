// What one run of the entry measured, and its summary line: one name a field, the measured steps only:
// "summary: run=cold login=0.57s boot=1.99s tab=0.40s sync=5.23s list=0.31s lists=0.90s offline=0.85s
// stall=0.12s services=12 plugins=6 tabs=4 uploads=1 drafts=1 uploaded=1 screens=17 missingKeys=0
// missingImages=0 records=200/type stored=600/600 peakRSS=237MB".
// login: the launch to the signed-in user; boot: from there to the shell's tabs (services, runtime boot,
// wiring); tab: from there to the first tab's screen shown with the home's rows named; sync: the first
// sync from the wiring to its end; list: the record list opened from the home; lists: each object type's
// list and a record's page from it; offline: the offline reboot to its listed records; stall: the tour's
// longest main-thread stall (README.md's table of the run's figures says each). uploads counts the
// telemetry uploads the server took, drafts the drafts the Drafts tab listed offline, uploaded those the
// server took when the connection came back, screens the pictures written, missingKeys and missingImages the
// texts and images a lookup did not find (Platform/Foundation's MissingResources.h), stored the records the
// first sync stored of the server's list.
//
// Thread safety: a plain value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

struct EntrySummary {
    bool warm = false;
    double loginSeconds = 0;
    double bootSeconds = 0;
    double tabSeconds = 0;
    double syncSeconds = 0;
    double listSeconds = 0;
    // Each object type's list and a record's page from it opened, one after the other.
    double listsSeconds = 0;
    double offlineSeconds = 0;
    // The longest the main thread kept a block waiting during the tour (the harness's own work left out).
    double longestStallSeconds = 0;
    std::size_t services = 0;
    std::size_t plugins = 0;
    std::size_t tabs = 0;
    std::size_t uploads = 0;
    std::size_t drafts = 0;
    std::size_t uploaded = 0;
    int screens = 0;
    std::size_t missingKeys = 0;
    std::size_t missingImages = 0;
    long recordsPerType = 0;
    // What the first sync stored of the server's list, and the types short of their records ("" when none is:
    // SyncWatch::notStored).
    std::int64_t storedRecords = 0;
    std::int64_t serverRecords = 0;
    std::string notStored;
    long peakRSSKilobytes = 0;

    // From the launch to the first tab screen.
    double startSeconds() const { return loginSeconds + bootSeconds + tabSeconds; }
    std::string line() const;
};

// The process's peak resident set (VmHWM of /proc/self/status) in kilobytes; nothing when unreadable.
std::optional<long> peakResidentKilobytes();

}  // namespace testsupport
