// Decoding of raw registry value data into the text a setting holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace halvorine {

inline constexpr std::uint32_t kRegSz = 1;  // REG_SZ

// The text of a REG_SZ value from its raw UTF-16LE bytes, cut at the first NUL.
// Any other type reads as the empty text; an odd trailing byte is ignored.
std::wstring DecodeRegSz(std::uint32_t type, const std::uint8_t* data, std::size_t size);

}  // namespace halvorine
