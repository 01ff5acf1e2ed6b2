// Reading the rows of a record browsing store query: each row must hold at least `count` values, each a
// text or null (null reads as the empty text).
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Tarvelle/Sources/Protocols/VaultlynProviderProtocol.h"

#include <string>
#include <vector>

namespace tarvelle {

// The first `count` values of every row as texts. Throws platform::foundation::GenericError ("Row is not a
// list of <count> texts") when a row is shorter or holds another kind of value.
std::vector<std::vector<std::string>> textRows(const VaultlynProviderProtocol::Rows& rows, std::size_t count);

// "finished", or "failure(<description>)": how a pipeline's completion shows in log lines.
std::string completionText(const platform::foundation::ErrorPtr& failure);

}  // namespace tarvelle
