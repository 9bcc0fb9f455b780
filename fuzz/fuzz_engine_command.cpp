// Fuzzes the engine's command-line parser with arbitrary UTF-16 text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/contract/engine_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  // Two bytes make one character, low byte first, and an odd last byte is dropped: 41 00 42 reads
  // as "A".
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  }
  std::wstring error;
  const auto options = ulvo::ParseEngineCommandLine(text, &error);
  if (!options && error.empty()) std::abort();  // every refusal says why
  if (!options) return 0;
  // Whatever the parser accepts must lie within these limits, both ends included; aborting is how
  // the fuzzer learns of a broken rule.
  if (options->width < 1 || options->width > ulvo::kMaxVideoSide) std::abort();
  if (options->height < 1 || options->height > ulvo::kMaxVideoSide) std::abort();
  if (options->volume < 0 || options->volume > ulvo::kMaxVolume) std::abort();
  return 0;
}
