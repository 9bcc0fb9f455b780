// The registry string store against Wine's real registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/registry_store_win.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

// Each test works under its own key, removed before and after.
class RegistryStore : public testing::Test {
 protected:
  // Widening the test's name char by char is enough because gtest names are C++ identifiers, plain
  // ASCII here. RemoveKey runs before as well as after, so that keys left by a run that broke off
  // cannot leak into this one.
  void SetUp() override {
    const std::string testName = testing::UnitTest::GetInstance()->current_test_info()->name();
    keyPath_ = L"SOFTWARE\\HalvorineTests\\" + std::wstring(testName.begin(), testName.end());
    RemoveKey();
  }
  void TearDown() override { RemoveKey(); }

  // Deletes the whole HalvorineTests tree, not just keyPath_, so two of these tests running at
  // once on one registry would remove each other's keys. The result of the delete is ignored,
  // because before a first run there is nothing to delete.
  void RemoveKey() {
    win::UniqueKey parent;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                      parent.put()) == ERROR_SUCCESS) {
      RegDeleteTreeW(parent.get(), L"HalvorineTests");
    }
  }

  // Puts exactly the given bytes under the given type, going round the store, so that tests can
  // set up values the store itself would not write. An ASSERT failing in here returns from the
  // helper only; the calling test goes on.
  void StoreRawValue(const std::wstring& name, DWORD type, const void* data, DWORD size) {
    win::UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath_.c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
        ERROR_SUCCESS);
  }

  // Type and bytes of a value as stored, read in the 32-bit view.
  std::pair<DWORD, std::vector<BYTE>> RawValue(const std::wstring& name,
                                               REGSAM view = KEY_WOW64_32KEY) {
    win::UniqueKey key;
    // A missing key or value comes back as type 0 with no bytes, which callers use as the sign for
    // "not there".
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath_.c_str(), 0, KEY_READ | view, key.put()) !=
        ERROR_SUCCESS) {
      return {0, {}};
    }
    // Enough for short texts only: a value over 1024 bytes makes the query fail and is then
    // reported like a missing one.
    BYTE data[1024];
    DWORD size = sizeof(data);
    DWORD type = 0;
    const LONG result = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, data, &size);
    if (result != ERROR_SUCCESS) return {0, {}};
    return {type, std::vector<BYTE>(data, data + size)};
  }

  std::wstring Read(const std::wstring& name) {
    return test::ReadRegString(HKEY_LOCAL_MACHINE, keyPath_, name);
  }
  bool Write(const std::wstring& name, const std::wstring& text) {
    return test::WriteRegString(HKEY_LOCAL_MACHINE, keyPath_, name, text) == WriteStatus::Stored;
  }

  std::wstring keyPath_;
};

TEST_F(RegistryStore, ReadsStringValuesAndNothingElse) {
  struct Case {
    const char* name;
    DWORD type;
    std::wstring data;  // raw UTF-16 units, NULs included as given
    std::wstring expected;
  };
  // Strings built with a count keep their NULs, while a plain literal ends before its terminator:
  // L"800x600" is stored as 14 bytes with no end mark. The literal with a NUL inside is split
  // because \0 followed by 34 would be read as the single octal escape \034.
  const Case cases[] = {
      {"terminated string", REG_SZ, std::wstring(L"1\0", 2), L"1"},
      {"string without terminator", REG_SZ, L"800x600", L"800x600"},
      {"string starting with nul", REG_SZ, std::wstring(L"\0abc", 4), L""},
      {"string with nul inside", REG_SZ,
       std::wstring(L"12\0"
                    L"34\0",
                    6),
       L"12"},
      {"stored empty string", REG_SZ, L"", L""},
      {"expandable string", REG_EXPAND_SZ, std::wstring(L"C:\\Saver\0", 9), L""},
      {"multi string", REG_MULTI_SZ, std::wstring(L"a\0b\0\0", 5), L""},
      {"binary holding text", REG_BINARY, L"1", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreRawValue(L"Value", c.type, c.data.data(),
                  static_cast<DWORD>(c.data.size() * sizeof(wchar_t)));
    EXPECT_EQ(Read(L"Value"), c.expected);
  }
  // The bytes are 01 00 00 00, which taken as UTF-16 would be a one-character text, so only a
  // check of the type makes this read as empty.
  const DWORD number = 1;
  StoreRawValue(L"Number", REG_DWORD, &number, sizeof(number));
  EXPECT_EQ(Read(L"Number"), L"");
}

TEST_F(RegistryStore, MissingKeyAndMissingValueReadAsEmpty) {
  EXPECT_EQ(Read(L"Anything"), L"");
  // This write creates the key, so the first read met no key at all and the next one meets a key
  // without the value.
  EXPECT_TRUE(Write(L"Other", L"x"));
  EXPECT_EQ(Read(L"Anything"), L"");
}

TEST_F(RegistryStore, WriteCreatesTheKeyAndStoresAPlainString) {
  EXPECT_TRUE(Write(L"Volume", L"10"));
  auto [type, data] = RawValue(L"Volume");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // The store hands over the characters only; Wine's registry adds a terminator of its own.
  if (data.size() == 6 && data[4] == 0 && data[5] == 0) data.resize(4);
  // UTF-16 with the low byte first: two characters, four bytes. Just a six-byte value ending in a
  // zero unit was trimmed above, so other extra bytes still fail.
  const std::vector<BYTE> expected = {'1', 0, '0', 0};
  EXPECT_EQ(data, expected);
}

TEST_F(RegistryStore, WriteReplacesAndEmptyTextLeavesAnEmptyString) {
  EXPECT_TRUE(Write(L"VideoMode", L"1600x1200"));
  // Shorter than the text before it: if the old tail survived, the value would read 640x48000.
  EXPECT_TRUE(Write(L"VideoMode", L"640x480"));
  EXPECT_EQ(Read(L"VideoMode"), L"640x480");
  EXPECT_TRUE(Write(L"VideoMode", L""));
  // The type is checked too, since Read gives an empty text for a missing value as well.
  const auto [type, data] = RawValue(L"VideoMode");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_LE(data.size(), 2u) << "nothing but a terminator";
  EXPECT_EQ(Read(L"VideoMode"), L"");
}

TEST_F(RegistryStore, TextsRoundTrip) {
  const std::wstring texts[] = {L"0",
                                L"1",
                                L"10",
                                L"800x600",
                                L"C:\\Program Files\\Saver",
                                L" blanks kept ",
                                L"D:\\\u0391\u03b8\u03ae\u03bd\u03b1",
                                std::wstring(5000, L'x')};
  for (const std::wstring& text : texts) {
    SCOPED_TRACE(testing::Message() << "length " << text.size());
    EXPECT_TRUE(Write(L"Text", text));
    EXPECT_EQ(Read(L"Text"), text);
  }
}

TEST_F(RegistryStore, UsesTheThirtyTwoBitView) {
  EXPECT_TRUE(Write(L"Root", L"C:\\Saver"));
  const auto shared = RawValue(L"Root", KEY_WOW64_32KEY);
  EXPECT_EQ(shared.first, static_cast<DWORD>(REG_SZ));
  // The 64-bit view does not see it under the plain path; the 32-bit module stores it here too.
  EXPECT_EQ(RawValue(L"Root", KEY_WOW64_64KEY).first, 0u);
}

TEST_F(RegistryStore, RefusedWriteIsReportedAndStoresNothing) {
  // A refusal for lack of rights is told apart from other failures.
  ASSERT_TRUE(Write(L"SFX", L"0"));
  {
    // The refusal has to end with this block, because the steps further down create a subkey under
    // keyPath_.
    const test::ReadOnlyKey readOnly(
        RegistryKeyName{HKEY_LOCAL_MACHINE, keyPath_.c_str(), KEY_WOW64_32KEY});
    ASSERT_TRUE(readOnly.applied());
    EXPECT_EQ(test::WriteRegString(HKEY_LOCAL_MACHINE, keyPath_, L"SFX", L"1"),
              WriteStatus::AccessDenied);
    EXPECT_EQ(Read(L"SFX"), L"0");
  }
  {
    // The store's own write, through a key it may only read.
    const win::UniqueKey readable = test::OpenKey(
        RegistryKeyName{HKEY_LOCAL_MACHINE, keyPath_.c_str(), KEY_WOW64_32KEY}, KEY_QUERY_VALUE);
    ASSERT_TRUE(readable);
    // Here the refusal comes from the handle, opened without KEY_SET_VALUE, and not from the key's
    // own permissions as in the block above.
    EXPECT_EQ(WriteRegString(readable.get(), L"SFX", L"1"), WriteStatus::AccessDenied);
    EXPECT_EQ(Read(L"SFX"), L"0");
  }

  // A non-volatile key cannot be created under a volatile one: a write the system refuses.
  const std::wstring volatilePath = keyPath_ + L"\\Volatile";
  win::UniqueKey volatileKey;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, volatilePath.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                      KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, volatileKey.put(), nullptr),
      ERROR_SUCCESS);
  // Closing the handle does not remove a volatile key, so it is still there as the parent for the
  // next step.
  volatileKey.reset();
  const std::wstring childPath = volatilePath + L"\\Child";
  // Creating the child fails with ERROR_CHILD_MUST_BE_VOLATILE, which is no matter of rights,
  // hence Failed and not AccessDenied.
  EXPECT_EQ(test::WriteRegString(HKEY_LOCAL_MACHINE, childPath, L"SFX", L"1"), WriteStatus::Failed);
  EXPECT_EQ(test::ReadRegString(HKEY_LOCAL_MACHINE, childPath, L"SFX"), L"");
}

}  // namespace
}  // namespace halvorine
