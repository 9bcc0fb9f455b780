// Raw REG_SZ data decodes to the text before the first NUL; other types read as empty.
#include "settings/registry_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvorine {
namespace {

// Passes byte buffers and type numbers to DecodeRegSz and compares the wide text it returns, with
// Utf16 laying out each code unit low byte first, so that u"1" becomes 31 00, and adding no
// terminator of its own.
std::vector<std::uint8_t> Utf16(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

TEST(DecodeRegSz, CutsAtTheFirstNulAndRejectsOtherTypes) {
  struct Case {
    const char* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::wstring text;
  };
  // The length of 5 keeps the NUL in the middle; built from the pointer alone, the string would
  // end after "12". The literal is in two pieces because "\034" in one piece is a single octal
  // escape.
  const std::u16string nulInside(
      u"12\0"
      u"34",
      5);
  const Case cases[] = {
      {"terminated", kRegSz, Utf16(std::u16string(u"1\0", 2)), L"1"},
      {"no terminator", kRegSz, Utf16(u"800x600"), L"800x600"},
      {"nul first", kRegSz, Utf16(std::u16string(u"\0abc", 4)), L""},
      {"nul inside", kRegSz, Utf16(nulInside), L"12"},
      {"empty", kRegSz, {}, L""},
      {"odd byte count drops the half unit", kRegSz, {'1', 0, '0', 0, '7'}, L"10"},
      {"single byte", kRegSz, {'7'}, L""},
      {"non-ascii kept", kRegSz, Utf16(u"D:\\\u0391\u03b8\u03ae\u03bd\u03b1"),
       L"D:\\\u0391\u03b8\u03ae\u03bd\u03b1"},
      {"expandable string", 2, Utf16(u"C:\\Saver"), L""},
      {"dword", 4, {1, 0, 0, 0}, L""},
      {"multi string", 7, Utf16(std::u16string(u"a\0\0", 3)), L""},
      {"binary", 3, Utf16(u"1"), L""},
      {"no type", 0, Utf16(u"1"), L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeRegSz(c.type, c.data.data(), c.data.size()), c.text);
  }
}

// The size claims 8 bytes, so the null pointer has to be caught by itself.
TEST(DecodeRegSz, NullDataReadsAsEmpty) { EXPECT_EQ(DecodeRegSz(kRegSz, nullptr, 8), L""); }

}  // namespace
}  // namespace halvorine
