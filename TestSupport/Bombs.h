// Small files that claim or inflate to a great deal: for tests that prove a decoder refuses them before it
// allocates what they claim. Each is built in a fraction of a second, whatever it inflates to.
//
// Thread safety: pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

// A PNG of `width` x `height` black RGB pixels whose compressed rows are real: a decoder that trusts the
// header decodes every pixel (12000 x 12000 is about 450 KB of file for 432 MB of pixels).
std::string blackPNG(std::uint32_t width, std::uint32_t height);

// A 58-byte BMP that declares 1 x `height` pixels of 24 bits and holds one row.
std::string tallBMP(std::uint32_t height);

// A gzip member whose content is `size` zero bytes (1 GiB is about 1 MB of gzip).
std::string gzipOfZeros(std::uint64_t size);

}  // namespace testsupport
