#pragma once
// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320, initial and final value
// 0xFFFFFFFF), used to tell a whole match file from a damaged one.

#include <cstdint>
#include <string_view>

namespace sb {

uint32_t crc32(std::string_view bytes);

}  // namespace sb
