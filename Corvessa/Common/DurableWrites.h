// Writes to several key-value stores put on disk together: each store defers the flushes of the writes
// made during a step, and at the step's end all the stores flush side by side, so the file system can
// commit them at once instead of one store after another.
//
// Use it only for writes whose order among themselves does not matter after a system crash: each write
// is whole or absent (or the old value) until the step's end, when all are on disk. A write that others
// depend on (a record before the changes it covers, a ready mark after its copy) is made durable before
// or after such a step, not inside it.
//
// Thread safety: free functions, callable from any thread; stores accept calls from any thread.
#pragma once

#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Export.h"

#include <functional>
#include <memory>
#include <vector>

namespace corvessa {

// Ends the deferred durability of each of `stores`, their flushes running side by side. Returns whether
// every store put its writes on disk; the deferral of each ends all the same.
CORVESSA_EXPORT bool makeDurableTogether(const std::vector<std::shared_ptr<KeyValueStore>>& stores);

// Runs `writes` with the durability of each of `stores` deferred, then makes them durable together.
// Returns as makeDurableTogether does; when `writes` throws, the stores are made durable and it rethrows.
CORVESSA_EXPORT bool writeDurablyTogether(const std::vector<std::shared_ptr<KeyValueStore>>& stores,
                                          const std::function<void()>& writes);

}  // namespace corvessa
