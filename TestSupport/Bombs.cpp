#include "TestSupport/Bombs.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

constexpr std::uint64_t kChunk = 1 << 20;

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes = 4) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Raw deflate blocks for `size` zero bytes, not final. A chunk compressed after a full flush starts from a
// reset state, so one chunk's blocks stand for every chunk: only the remainder is compressed apart.
std::string deflatedZeros(std::uint64_t size) {
    const auto blocksOf = [](std::uint64_t length) {
        z_stream stream{};
        if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("deflate");
        }
        std::vector<unsigned char> zeros(length, 0);
        std::string out(deflateBound(&stream, length) + 64, '\0');
        stream.next_in = zeros.data();
        stream.avail_in = static_cast<uInt>(length);
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FULL_FLUSH);
        out.resize(out.size() - stream.avail_out);
        deflateEnd(&stream);
        return out;
    };
    const std::string chunk = blocksOf(kChunk);
    std::string out;
    out.reserve(chunk.size() * (size / kChunk) + 1024);
    for (std::uint64_t i = 0; i < size / kChunk; ++i) out += chunk;
    if (size % kChunk) out += blocksOf(size % kChunk);
    out += std::string("\x03\x00", 2);  // an empty final block
    return out;
}

// The checksum `combine` makes of `size` zero bytes, from the checksum of one chunk of them.
template <class Checksum, class Combine>
uLong checksumOfZeros(std::uint64_t size, Checksum checksum, Combine combine) {
    const std::vector<unsigned char> zeros(kChunk, 0);
    const uLong initial = checksum(0L, Z_NULL, 0);
    const uLong ofChunk = checksum(initial, zeros.data(), static_cast<uInt>(kChunk));
    uLong total = initial;
    for (std::uint64_t i = 0; i < size / kChunk; ++i) total = combine(total, ofChunk, static_cast<z_off_t>(kChunk));
    const auto rest = static_cast<uInt>(size % kChunk);
    if (rest) total = combine(total, checksum(initial, zeros.data(), rest), static_cast<z_off_t>(rest));
    return total;
}

void appendPNGChunk(std::string& png, const char* type, const std::string& data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    appendBigEndian(png, static_cast<std::uint32_t>(
                             crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string blackPNG(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t raw = std::uint64_t(height) * (1 + 3 * std::uint64_t(width));  // filter byte, RGB rows
    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, not interlaced
    std::string zlib("\x78\xDA", 2);
    zlib += deflatedZeros(raw);
    appendBigEndian(zlib, static_cast<std::uint32_t>(checksumOfZeros(raw, adler32, adler32_combine)));
    std::string png("\x89PNG\r\n\x1A\n", 8);
    appendPNGChunk(png, "IHDR", header);
    appendPNGChunk(png, "IDAT", zlib);
    appendPNGChunk(png, "IEND", "");
    return png;
}

std::string tallBMP(std::uint32_t height) {
    std::string bmp("BM", 2);
    appendLittleEndian(bmp, 58);  // file size
    appendLittleEndian(bmp, 0);   // reserved
    appendLittleEndian(bmp, 54);  // pixel data offset
    appendLittleEndian(bmp, 40);  // info header size
    appendLittleEndian(bmp, 1);   // width
    appendLittleEndian(bmp, height);
    appendLittleEndian(bmp, 1, 2);   // planes
    appendLittleEndian(bmp, 24, 2);  // bits per pixel
    for (int i = 0; i < 6; ++i) appendLittleEndian(bmp, 0);  // no compression, sizes, resolutions, palette
    bmp += std::string("\x00\x00\x00\x00", 4);               // one row: a black pixel and padding
    return bmp;
}

std::string gzipOfZeros(std::uint64_t size) {
    std::string gzip("\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03", 10);  // deflate, no name or time, Unix
    gzip += deflatedZeros(size);
    appendLittleEndian(gzip, static_cast<std::uint32_t>(checksumOfZeros(size, crc32, crc32_combine)));
    appendLittleEndian(gzip, static_cast<std::uint32_t>(size & 0xFFFFFFFFu));
    return gzip;
}

}  // namespace testsupport
