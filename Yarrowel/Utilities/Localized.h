// Texts of the action bar looked up by key in the host application's main bundle only; a key without an
// entry shows as the key itself.
//
// Thread safety: any thread.
#pragma once

#include <string>
#include <string_view>

namespace yarrowel {

std::string localizedInMainBundle(std::string_view key);

}  // namespace yarrowel
