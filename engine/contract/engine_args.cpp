// Strict parsing of the engine's command line.
#include "engine/contract/engine_args.h"

#include <array>

namespace ulvo {
namespace {

// Reads the command line left to right; the first failure wins and keeps its message.
class Reader {
 public:
  // Only a view is kept, so the command line must outlive the Reader. The reading methods share
  // pos_ and move it past what they accept.
  explicit Reader(std::wstring_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  std::wstring_view Rest() const { return text_.substr(pos_); }

  bool Literal(std::wstring_view expected, std::wstring_view what) {
    // Near the end substr gives a shorter piece, which simply does not match. A mismatch leaves
    // pos_ alone, so Where reports the place of the missing text.
    if (text_.substr(pos_, expected.size()) == expected) {
      pos_ += expected.size();
      return true;
    }
    return Fail(L"expected " + std::wstring(what) + L" at " + Where());
  }

  // A positive decimal number without sign or leading zero, at most `max`.
  bool Number(int max, std::wstring_view what, int& value) {
    const std::size_t start = pos_;
    while (!AtEnd() && IsDigit(text_[pos_])) ++pos_;
    const std::wstring_view digits = text_.substr(start, pos_ - start);
    if (digits.empty()) {
      pos_ = start;
      return Fail(L"expected the " + std::wstring(what) + L" at " + Where());
    }
    // A single "0" passes this test and is refused by the range check below; "0800" stops here.
    if (digits.size() > 1 && digits.front() == L'0') {
      return Fail(L"the " + std::wstring(what) + L" \"" + std::wstring(digits) +
                  L"\" has a leading zero");
    }
    // Digits are counted before converting, so no length of input can overflow.
    long long parsed = 0;
    // Stopping at the first value above the limit bounds the arithmetic: with a limit of 16384,
    // "99999999" ends after five digits.
    for (wchar_t c : digits) {
      parsed = parsed * 10 + (c - L'0');
      if (parsed > max) break;
    }
    if (parsed < 1 || parsed > max) {
      return Fail(L"the " + std::wstring(what) + L" \"" + std::wstring(digits) +
                  L"\" is not between 1 and " + std::to_wstring(max));
    }
    value = static_cast<int>(parsed);
    return true;
  }

  bool Flag(std::wstring_view what, bool& value) {
    if (AtEnd()) return Fail(L"the " + std::wstring(what) + L" flag is missing");
    // A flag is exactly one character, so flags can follow each other with no separator.
    const wchar_t c = text_[pos_];
    if (c != L'0' && c != L'1') {
      return Fail(L"the " + std::wstring(what) + L" flag must be 0 or 1, found \"" +
                  std::wstring(1, c) + L"\"");
    }
    value = c == L'1';
    ++pos_;
    return true;
  }

  // 0 to 10: one digit, or exactly "10".
  bool Volume(int& value) {
    // All remaining digits are taken at once, so "11" is reported as too large, not as a 1
    // followed by stray text.
    const std::size_t start = pos_;
    while (!AtEnd() && IsDigit(text_[pos_])) ++pos_;
    const std::wstring_view digits = text_.substr(start, pos_ - start);
    if (digits.empty()) {
      pos_ = start;
      return Fail(L"expected the volume (0 to 10) at " + Where());
    }
    if (digits.size() == 1) {
      value = digits[0] - L'0';
      return true;
    }
    if (digits == L"10") {
      value = 10;
      return true;
    }
    if (digits.front() == L'0') {
      return Fail(L"the volume \"" + std::wstring(digits) + L"\" has a leading zero");
    }
    return Fail(L"the volume \"" + std::wstring(digits) + L"\" is above " +
                std::to_wstring(kMaxVolume));
  }

  // Later failures cannot replace the first message. The false result lets callers fail and return
  // in one statement.
  bool Fail(std::wstring message) {
    if (message_.empty()) message_ = std::move(message);
    return false;
  }
  const std::wstring& Message() const { return message_; }
  // The count must not go past the end of the text, because Rest calls substr, which throws beyond
  // it.
  void Skip(std::size_t count) { pos_ += count; }

 private:
  static bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

  // Positions are counted from 1 and at most 12 characters are quoted. For "a" /sx600, with its
  // quotes, the missing width is reported at position 7 ("x600").
  std::wstring Where() const {
    if (AtEnd()) return L"the end of the command line";
    return L"position " + std::to_wstring(pos_ + 1) + L" (\"" +
           std::wstring(text_.substr(pos_, 12)) + L"\")";
  }

  std::wstring_view text_;
  std::size_t pos_ = 0;
  std::wstring message_;
};

bool ReadProgramPath(Reader& reader, std::wstring& path) {
  const std::wstring_view rest = reader.Rest();
  if (rest.empty() || rest.front() != L'"') {
    return reader.Fail(
        L"the program path must be in double quotes at the start of the command line");
  }
  // The search starts after the opening quote, and the next quote ends the path; there is no
  // escape for a quote inside it.
  const std::size_t close = rest.find(L'"', 1);
  if (close == std::wstring_view::npos)
    return reader.Fail(L"the program path has no closing quote");
  if (close == 1) return reader.Fail(L"the program path is empty");
  // For "C:\a.exe" the closing quote is at index 9, so 8 characters are copied and 10 are skipped,
  // both quotes included.
  path.assign(rest.substr(1, close - 1));
  reader.Skip(close + 1);
  return true;
}

}  // namespace

std::optional<EngineOptions> ParseEngineCommandLine(std::wstring_view commandLine,
                                                    std::wstring* error) {
  Reader reader(commandLine);
  EngineOptions options;
  // The flags in the order they are written; the order is fixed by the module.
  const std::array<std::pair<std::wstring_view, bool EngineOptions::*>, 6> flags = {{
      {L"FPS", &EngineOptions::showFps},
      {L"low CPU", &EngineOptions::lowCpu},
      {L"sounds", &EngineOptions::sounds},
      {L"comments", &EngineOptions::comments},
      {L"blur", &EngineOptions::blur},
      {L"antialias", &EngineOptions::antialias},
  }};
  // The && chain stops at the first failure, so the operands must stay in command-line order.
  // After the path, /s800x600-1010107 gives 800 by 600, FPS, sounds and blur on, the other flags
  // off, and volume 7.
  bool ok = ReadProgramPath(reader, options.programPath) &&
            reader.Literal(L" /s", L"\" /s\" after the program path") &&
            reader.Number(kMaxVideoSide, L"video width", options.width) &&
            reader.Literal(L"x", L"\"x\" between the video width and height") &&
            reader.Number(kMaxVideoSide, L"video height", options.height) &&
            reader.Literal(L"-", L"\"-\" after the video mode");
  // Once ok is false no further flag is read; otherwise each result goes into the option its table
  // row points to.
  for (const auto& [name, member] : flags) ok = ok && reader.Flag(name, options.*member);
  ok = ok && reader.Volume(options.volume);
  // Even a trailing space is refused. Volume has already taken every digit, so what is left starts
  // with something else.
  if (ok && !reader.AtEnd()) {
    ok = reader.Fail(L"unexpected text after the volume: \"" + std::wstring(reader.Rest()) + L"\"");
  }
  // Options filled before the failure are dropped, not returned. The caller's error string is
  // written only on this path and keeps its old content on success.
  if (!ok) {
    if (error != nullptr) *error = reader.Message();
    return std::nullopt;
  }
  return options;
}

}  // namespace ulvo
