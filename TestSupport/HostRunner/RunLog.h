// The run's logs as the runner shows and keeps them, secrets redacted: the SDK logger's components (the
// host's log among them) written as "<run folder>/logs/host.log", readable by its owner only like the data
// root's files, and the tail of the host's own log that a failure and the session's `log` print.
//
// Thread safety: main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// `text` with every occurrence of each non-empty secret replaced by "<redacted>".
std::string redacted(std::string text, const std::vector<std::string>& secrets);

// Writes the SDK logger's components, redacted, as "<runFolder>/logs/host.log". A log that cannot be
// written is left out: the run's outcome stands without it.
void writeHostLog(const std::filesystem::path& runFolder, const std::vector<std::string>& secrets);

// The last `count` distinct lines of `lines`, in the order of their last occurrence; a line that occurs
// again among them says how often ("... (20 times)"), so that a repeated line does not push the others out.
std::vector<std::string> distinctTail(const std::vector<std::string>& lines, std::size_t count);

// The last `count` distinct lines of the host's log (distinctTail), redacted.
std::vector<std::string> hostLogTail(std::size_t count, const std::vector<std::string>& secrets);

}  // namespace testsupport
