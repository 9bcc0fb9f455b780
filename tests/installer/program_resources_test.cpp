// What Windows shows of the shipped programs: the module's name, the icon at every size with the
// original 32 x 32 image kept, the manifests and the version, in both architectures' builds.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

#pragma pack(push, 2)
struct IconGroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
// With 2-byte packing an entry takes 14 bytes. The DWORD would otherwise round it up to 16, and
// the size check and the step from one entry to the next would both go wrong.
struct IconGroupEntry {
  // A byte cannot hold 256, so 0 stands for 256 pixels; the icon test turns it back.
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// FNV-1a of the 32 x 32 256-colour image as first drawn, which the icon keeps byte for byte.
constexpr std::uint64_t kOriginalImageHash = 0x636f4c68fbc217ffull;
// A 40-byte header, 256 palette entries of 4 bytes, 32 x 32 one-byte pixels and a 1-bit mask of 32
// rows of 4 bytes: 40 + 1024 + 1024 + 128 = 2216.
constexpr DWORD kOriginalImageBytes = 2216;

// Each byte is mixed in before the multiplication, which is the 1a order; the product wraps modulo
// 2^64 because the type is unsigned. An empty input returns the starting value.
std::uint64_t Fnv1a(const BYTE* data, DWORD size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (DWORD i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

struct Program {
  const char* name;
  const char* path;
  bool isModule;
};

// GoogleTest finds this by name lookup and prints the program's name in failure messages instead
// of the struct's raw bytes.
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

const Program kPrograms[] = {
    {"module_x64", HALVORINE_X64_MODULE, true},
    {"engine_x64", HALVORINE_X64_ENGINE, false},
    {"module_x86", HALVORINE_X86_MODULE, true},
    {"engine_x86", HALVORINE_X86_ENGINE, false},
};

class ProgramResourcesTest : public ::testing::TestWithParam<Program> {
 protected:
  // Maps the program as data, so none of its code runs and one test process can read the x64 and
  // the x86 builds alike.
  void SetUp() override {
    path_ = test::WindowsPath(GetParam().path);
    module_ = LoadLibraryExW(path_.c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot read " << GetParam().path;
  }
  // Runs even when SetUp failed, hence the null check.
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // Copies the resource out of the mapped file; a missing one gives an empty vector, which the
  // callers catch by its size. FindResourceW takes the name before the type, the reverse of this
  // method's order.
  std::vector<BYTE> Resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module_, found)));
    return std::vector<BYTE>(data, data + SizeofResource(module_, found));
  }

  std::wstring path_;
  HMODULE module_ = nullptr;
};

TEST_P(ProgramResourcesTest, IconHasEverySizeAndKeepsTheOriginalImage) {
  const std::vector<BYTE> group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), sizeof(IconGroupHeader));
  IconGroupHeader header;
  std::memcpy(&header, group.data(), sizeof(header));
  // Header and entries must fill the resource exactly, so the loop below cannot read past its end:
  // five entries make 6 + 5 * 14 = 76 bytes.
  ASSERT_EQ(group.size(), sizeof(header) + header.count * sizeof(IconGroupEntry));

  // Size in pixels -> bits per pixel, and the images themselves.
  std::map<int, int> bits;
  std::map<int, std::vector<BYTE>> images;
  for (WORD i = 0; i < header.count; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, group.data() + sizeof(header) + i * sizeof(entry), sizeof(entry));
    const int size = entry.width == 0 ? 256 : entry.width;
    bits[size] = entry.bitCount;
    images[size] = Resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
    EXPECT_EQ(images[size].size(), entry.bytes) << size << " px";
  }
  // Comparing the whole map fails on an extra size as well as on a missing one. The 32-pixel image
  // alone is 8-bit, being the original.
  EXPECT_EQ(bits, (std::map<int, int>{{16, 32}, {24, 32}, {32, 8}, {48, 32}, {256, 32}}));

  const std::vector<BYTE>& original = images[32];
  ASSERT_EQ(original.size(), kOriginalImageBytes);
  EXPECT_EQ(Fnv1a(original.data(), kOriginalImageBytes), kOriginalImageHash)
      << "the 32 x 32 image changed";
  const std::vector<BYTE>& large = images[256];
  ASSERT_GE(large.size(), 8u);
  EXPECT_EQ(std::memcmp(large.data(), "\x89PNG\r\n\x1a\n", 8), 0) << "256 px image is not PNG";
  // 32 is left out because the hash already fixes it, and 256 because it is a PNG without this
  // header.
  for (int size : {16, 24, 48}) {
    ASSERT_GE(images[size].size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER info;
    std::memcpy(&info, images[size].data(), sizeof(info));
    EXPECT_EQ(info.biWidth, size);
    EXPECT_EQ(info.biBitCount, 32) << size << " px";
  }

  // Windows picks each size out of the group.
  for (int size : {16, 24, 32, 48, 256}) {
    HICON icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size,
                                               LR_DEFAULTCOLOR | LR_SHARED));
    EXPECT_NE(icon, nullptr) << size << " px";
  }
}

TEST_P(ProgramResourcesTest, VersionAndManifestCarryTheProjectVersion) {
  const std::wstring version(HALVORINE_VERSION4,
                             HALVORINE_VERSION4 + std::strlen(HALVORINE_VERSION4));
  DWORD ignored = 0;
  // A file without version information gives size 0 and so an empty buffer, which the next
  // assertion stops on.
  std::vector<BYTE> info(GetFileVersionInfoSizeW(path_.c_str(), &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoW(path_.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
  for (const wchar_t* field : {L"FileVersion", L"ProductVersion"}) {
    // VerQueryValueW points text into info, so it is valid while info lives and is not freed.
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + field;
    ASSERT_TRUE(
        VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
        << field;
    EXPECT_EQ(std::wstring(text), version) << field;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each DWORD packs two numbers, high word first: MS 0x00010002 and LS 0x00030004 give 1.2.3.4.
  const std::wstring fixedVersion = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                    std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                    std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
                                    std::to_wstring(LOWORD(fixed->dwFileVersionLS));
  EXPECT_EQ(fixedVersion, version);

  const std::vector<BYTE> manifestBytes = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  const std::string manifest(manifestBytes.begin(), manifestBytes.end());
  const std::string identity = std::string("version=\"") + HALVORINE_VERSION4 + "\"";
  EXPECT_NE(manifest.find(identity), std::string::npos) << manifest;
  // Both declare their DPI awareness and the systems they were tested on.
  EXPECT_NE(manifest.find(
                "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true"),
            std::string::npos)
      << manifest;
  // Windows 8 is the oldest they are built for: it and every later one, none before it.
  struct System {
    const char* name;
    const char* id;
    bool supported;
  };
  const System kSystems[] = {
      {"Windows 10 and 11", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a", true},
      {"Windows 8.1", "1f676c76-80e1-4239-95bb-83d0f6d0da78", true},
      {"Windows 8", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", true},
      {"Windows 7", "35138b9a-5d96-4fbd-8e2d-a2440225f93a", false},
      {"Windows Vista", "e2011457-1546-43c5-a5fe-008deee3d3f0", false},
  };
  for (const System& system : kSystems) {
    const std::string entry = std::string("<supportedOS Id=\"{") + system.id + "}\"/>";
    // Compares presence with the expectation, so a system marked false fails the test if its entry
    // appears.
    EXPECT_EQ(manifest.find(entry) != std::string::npos, system.supported) << system.name;
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedPrograms, ProgramResourcesTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& param) {
                           // Becomes the last part of the test's name, so it has to be unique and
                           // made of letters, digits and underscores.
                           return std::string(param.param.name);
                         });

// The Screen Saver settings list a screensaver by its string 1.
TEST(ModuleName, IsStringOneForTheScreenSaverSettings) {
  for (const Program& program : kPrograms) {
    if (!program.isModule) continue;
    HMODULE module = LoadLibraryExW(test::WindowsPath(program.path).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << program.path;
    wchar_t name[64] = L"";
    EXPECT_GT(LoadStringW(module, 1, name, 64), 0) << program.name;
    EXPECT_STREQ(name, L"Halvorine Screensaver") << program.name;
    FreeLibrary(module);
  }
}

}  // namespace
}  // namespace halvorine
