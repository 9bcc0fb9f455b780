// Bytes are paired by hand, not cast: registry data carries no promise of alignment.
#include "settings/registry_data.h"

namespace halvorine {

std::wstring DecodeRegSz(std::uint32_t type, const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  if (type != kRegSz || data == nullptr) return text;
  text.reserve(size / 2);
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const wchar_t unit = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    if (unit == L'\0') break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace halvorine
