// The installer packages under Wine's own Windows Installer, in a prefix of their own: what the
// package for this Windows puts where, what the installed module starts, upgrades, refusals and
// clean removal. Built 64-bit it runs on 64-bit Windows, where the x64 package belongs; built
// 32-bit it runs on 32-bit Windows, where the x86 package belongs.
#include <windows.h>
// After windows.h, which defines their types.
#include <gtest/gtest.h>
#include <msi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/win_handles.h"
#include "tests/win/test_support_win.h"

namespace halvorine {
namespace {

using test::WindowsPath;

constexpr wchar_t kUpgradeCode[] = L"{6D1F3C52-8A47-4E0B-9C1E-2B7F5A90D3E4}";
constexpr wchar_t kProductName[] = L"Halvorine Screensaver";
constexpr wchar_t kSettingsKey[] = L"Software\\Corvandel\\Halvorine Screensaver";
constexpr wchar_t kMakerKey[] = L"Software\\Corvandel";
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr DWORD kInstallerDeadlineMs = 180000;
constexpr DWORD kProgramDeadlineMs = 30000;

std::wstring Widen(const char* text) { return std::wstring(text, text + std::strlen(text)); }

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH);
  return (length > 0 && length < MAX_PATH) ? std::wstring(buffer, length) : std::wstring();
}

std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH];
  const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer, length);
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The machine a PE file is built for, or 0 when it is no PE file.
WORD PeMachine(const std::wstring& path) {
  win::Unique<win::FileHandleTraits> file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return 0;
  IMAGE_DOS_HEADER dos{};
  DWORD read = 0;
  if (!ReadFile(file.get(), &dos, sizeof(dos), &read, nullptr) || read != sizeof(dos) ||
      dos.e_magic != IMAGE_DOS_SIGNATURE) {
    return 0;
  }
  SetFilePointer(file.get(), dos.e_lfanew, nullptr, FILE_BEGIN);
  DWORD signature = 0;
  IMAGE_FILE_HEADER header{};
  if (!ReadFile(file.get(), &signature, sizeof(signature), &read, nullptr) ||
      signature != IMAGE_NT_SIGNATURE ||
      !ReadFile(file.get(), &header, sizeof(header), &read, nullptr) || read != sizeof(header)) {
    return 0;
  }
  return header.Machine;
}

// A REG_SZ value, or none when the key, the value or the type is missing.
std::optional<std::wstring> ReadString(HKEY root, const std::wstring& keyPath, const wchar_t* name,
                                       REGSAM view) {
  win::UniqueKey key;
  if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_QUERY_VALUE | view, key.put()) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::nullopt;
  }
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                       &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  text.resize(size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::optional<DWORD> ReadDword(HKEY key, const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  return value;
}

bool KeyExists(HKEY root, const wchar_t* keyPath, REGSAM view) {
  win::UniqueKey key;
  return RegOpenKeyExW(root, keyPath, 0, KEY_QUERY_VALUE | view, key.put()) == ERROR_SUCCESS;
}

void DeleteTree(HKEY root, const wchar_t* keyPath) {
  RegDeleteTreeW(root, keyPath);  // the 64-bit view
  win::UniqueKey software;
  if (RegOpenKeyExW(root, L"Software", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, software.put()) ==
      ERROR_SUCCESS) {
    RegDeleteTreeW(software.get(), keyPath + std::wcslen(L"Software\\"));
  }
}

// One program list entry, as Programs and Features shows it.
struct ProgramEntry {
  std::wstring key;
  std::wstring publisher;
  std::wstring version;
  std::optional<DWORD> noModify;
  std::optional<DWORD> noRepair;
};

// Our entries in both registry views.
std::vector<ProgramEntry> ProgramEntries() {
  std::vector<ProgramEntry> entries;
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    win::UniqueKey list;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | view, list.put()) !=
        ERROR_SUCCESS) {
      continue;
    }
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
      DWORD length = 256;
      if (RegEnumKeyExW(list.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      const std::wstring path = std::wstring(kUninstallKey) + L"\\" + name;
      if (ReadString(HKEY_LOCAL_MACHINE, path, L"DisplayName", view) != std::wstring(kProductName))
        continue;
      win::UniqueKey entry;
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, entry.put());
      const bool seen = std::any_of(entries.begin(), entries.end(),
                                    [&](const ProgramEntry& other) { return other.key == name; });
      if (seen) continue;  // where both views show the same key
      entries.push_back(
          {name, ReadString(HKEY_LOCAL_MACHINE, path, L"Publisher", view).value_or(L""),
           ReadString(HKEY_LOCAL_MACHINE, path, L"DisplayVersion", view).value_or(L""),
           ReadDword(entry.get(), L"NoModify"), ReadDword(entry.get(), L"NoRepair")});
    }
  }
  return entries;
}

// Installed products of this upgrade code, by product code.
std::vector<std::wstring> InstalledProducts() {
  std::vector<std::wstring> products;
  wchar_t product[39];
  for (DWORD index = 0; MsiEnumRelatedProductsW(kUpgradeCode, 0, index, product) == ERROR_SUCCESS;
       ++index) {
    products.emplace_back(product);
  }
  return products;
}

std::wstring ProductInfo(const std::wstring& product, const wchar_t* property) {
  wchar_t buffer[MAX_PATH] = L"";
  DWORD length = MAX_PATH;
  if (MsiGetProductInfoW(product.c_str(), property, buffer, &length) != ERROR_SUCCESS) return {};
  return std::wstring(buffer, length);
}

std::string ReadLog(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());  // a UTF-16 log reads too
  return text;
}

struct InstallerRun {
  std::optional<DWORD> exitCode;  // none when msiexec did not end in time
  std::string log;
};

// Runs Wine's msiexec with the arguments and a verbose log, and returns its exit code and log.
InstallerRun RunMsiexec(const std::wstring& arguments) {
  const std::wstring log = test::TempFilePath(L"msiexec") + L".log";
  DeleteFileW(log.c_str());
  test::Process msiexec =
      test::StartProgram(SystemFolder() + L"\\msiexec.exe", arguments + L" /l*v \"" + log + L"\"");
  if (!msiexec.started()) return {std::nullopt, "msiexec could not be started"};
  InstallerRun run{msiexec.WaitExit(kInstallerDeadlineMs), {}};
  run.log = ReadLog(log);
  DeleteFileW(log.c_str());
  return run;
}

InstallerRun Install(const std::wstring& package) {
  return RunMsiexec(L"/i \"" + package + L"\" /qn");
}
InstallerRun Uninstall(const std::wstring& package) {
  return RunMsiexec(L"/x \"" + package + L"\" /qn");
}

#define EXPECT_INSTALLER_EXIT(run, code) \
  EXPECT_EQ((run).exitCode, std::optional<DWORD>(code)) << "msiexec log:\n" << (run).log

// Each test starts with nothing of ours installed and leaves nothing behind.
class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoveEverything(); }
  void TearDown() override { RemoveEverything(); }

  static void RemoveEverything() {
    for (const std::wstring& product : InstalledProducts()) {
      const InstallerRun run = RunMsiexec(L"/x " + product + L" /qn");
      EXPECT_INSTALLER_EXIT(run, ERROR_SUCCESS);
    }
    DeleteTree(HKEY_LOCAL_MACHINE, kMakerKey);
    DeleteTree(HKEY_CURRENT_USER, kMakerKey);
  }
};

// Where one architecture's package puts things on the Windows it is made for.
struct Layout {
  const char* name;
  const wchar_t* packageVariable;  // names another package to test instead of the build's own
  const char* package;
  const wchar_t* programFilesVariable;
  WORD machine;
};

const Layout kX64 = {"x64", L"HALVORINE_TEST_X64_PACKAGE", HALVORINE_X64_PACKAGE, L"ProgramW6432",
                     IMAGE_FILE_MACHINE_AMD64};
const Layout kX86 = {"x86", L"HALVORINE_TEST_X86_PACKAGE", HALVORINE_X86_PACKAGE, L"ProgramFiles",
                     IMAGE_FILE_MACHINE_I386};
#ifdef _WIN64
const Layout& kThisWindows = kX64;
const Layout& kOtherWindows = kX86;
#else
const Layout& kThisWindows = kX86;
const Layout& kOtherWindows = kX64;
#endif

std::wstring PackageOf(const Layout& layout) {
  const std::wstring chosen = Environment(layout.packageVariable);
  return chosen.empty() ? WindowsPath(layout.package) : chosen;
}
std::wstring PackageFileName(const Layout& layout) {
  const std::wstring path = WindowsPath(layout.package);
  return path.substr(path.find_last_of(L'\\') + 1);
}

std::wstring MakerFolder(const Layout& layout) {
  return Environment(layout.programFilesVariable) + L"\\Corvandel";
}
std::wstring EngineFolder(const Layout& layout) {
  return MakerFolder(layout) + L"\\Halvorine Screensaver";
}
std::wstring ModuleFile() { return SystemFolder() + L"\\halvorine.scr"; }

std::optional<std::wstring> Root(REGSAM view = KEY_WOW64_32KEY) {
  return ReadString(HKEY_LOCAL_MACHINE, kSettingsKey, L"Root", view);
}

// Everything a removal must take away is gone.
void ExpectNothingOfOursLeft(const Layout& layout) {
  EXPECT_FALSE(Exists(ModuleFile())) << "module left behind";
  EXPECT_FALSE(Exists(MakerFolder(layout))) << "folder left behind";
  EXPECT_EQ(Root(), std::nullopt) << "Root left behind";
  EXPECT_TRUE(ProgramEntries().empty()) << "program list entry left behind";
  EXPECT_TRUE(InstalledProducts().empty()) << "product still registered";
}

TEST_F(PackageTest, InstallsFilesRootAndEntryThenUninstallsClean) {
  const Layout& layout = kThisWindows;
  const std::wstring package = PackageOf(layout);
  ASSERT_TRUE(Exists(package)) << "no package at " << package;

  const InstallerRun install = Install(package);
  EXPECT_INSTALLER_EXIT(install, ERROR_SUCCESS);
  EXPECT_EQ(PeMachine(ModuleFile()), layout.machine) << "module in the system folder";
  EXPECT_EQ(PeMachine(EngineFolder(layout) + L"\\Ulvo.exe"), layout.machine)
      << "engine in its folder";
  EXPECT_TRUE(Exists(EngineFolder(layout) + L"\\THIRD-PARTY-NOTICES.txt"))
      << "the licences of the runtime linked into the programs, beside the engine";
  // Exactly the engine's folder, without the folder property's trailing backslash.
  EXPECT_EQ(Root(), EngineFolder(layout));
#ifdef _WIN64
  EXPECT_EQ(Root(KEY_WOW64_64KEY), std::nullopt) << "Root belongs in the 32-bit view only";
#endif

  const std::vector<ProgramEntry> entries = ProgramEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].publisher, L"Corvandel");
  EXPECT_EQ(entries[0].version, Widen(HALVORINE_VERSION));
  EXPECT_EQ(entries[0].noModify, std::optional<DWORD>(1));
  EXPECT_EQ(entries[0].noRepair, std::optional<DWORD>(1));
  const std::wstring icon = ProductInfo(entries[0].key, INSTALLPROPERTY_PRODUCTICON);
  EXPECT_TRUE(!icon.empty() && Exists(icon)) << "program list icon";

  const InstallerRun uninstall = Uninstall(package);
  EXPECT_INSTALLER_EXIT(uninstall, ERROR_SUCCESS);
  ExpectNothingOfOursLeft(layout);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_WOW64_32KEY))
      << "empty key left behind";
}

// The command line another process was started with, read from its process parameters.
std::wstring CommandLineOf(HANDLE process) {
  PROCESS_BASIC_INFORMATION basic{};
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) !=
      0)
    return {};
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof(peb), nullptr) ||
      !ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof(parameters),
                         nullptr)) {
    return {};
  }
  std::wstring text(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
  if (!ReadProcessMemory(process, parameters.CommandLine.Buffer, text.data(),
                         parameters.CommandLine.Length, nullptr)) {
    return {};
  }
  return text;
}

// The id of a running Ulvo.exe that the parent started, waiting for it to appear.
DWORD WaitForEngine(DWORD parentId, DWORD timeoutMs) {
  return test::WaitFor(timeoutMs, [&]() -> DWORD {
    win::Unique<win::KernelHandleTraits> snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
      if (entry.th32ParentProcessID == parentId && _wcsicmp(entry.szExeFile, L"Ulvo.exe") == 0) {
        return entry.th32ProcessID;
      }
    }
    return 0;
  });
}

TEST_F(PackageTest, InstalledModuleStartsTheInstalledEngineAndShowsItsWindow) {
  const Layout& layout = kThisWindows;
  const InstallerRun install = Install(PackageOf(layout));
  EXPECT_INSTALLER_EXIT(install, ERROR_SUCCESS);
  ASSERT_TRUE(Exists(ModuleFile()));

  // Run mode: the installed engine, by the path Root gives, with the compact switch after it.
  {
    test::Process module = test::StartProgram(ModuleFile(), L"/s");
    ASSERT_TRUE(module.started());
    const DWORD engineId = WaitForEngine(module.id(), kProgramDeadlineMs);
    ASSERT_NE(engineId, 0u) << "the module started no engine";
    win::Unique<win::KernelHandleTraits> engine(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE | PROCESS_TERMINATE,
                    FALSE, engineId));
    ASSERT_TRUE(engine);
    // The engine starts suspended, inside the module's job: its command line can be read once it
    // runs, which its window shows.
    HWND window = test::WaitForWindow(engineId, L"", kProgramDeadlineMs);
    EXPECT_NE(window, nullptr) << "the engine showed no window";
    const std::wstring commandLine = CommandLineOf(engine.get());
    // Built from the known folder, not from Root: one backslash before the file name.
    const std::wstring expectedStart = L"\"" + EngineFolder(layout) + L"\\Ulvo.exe\" /s";
    EXPECT_EQ(commandLine.substr(0, expectedStart.size()), expectedStart)
        << "command line: " << commandLine;
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(engine.get(), test::Deadline(kProgramDeadlineMs).RemainingMs()) !=
        WAIT_OBJECT_0) {
      ADD_FAILURE() << "the engine did not end when closed";
      TerminateProcess(engine.get(), 1);
    }
    EXPECT_TRUE(module.WaitExit(kProgramDeadlineMs).has_value())
        << "the module outlived its engine";
  }

  // Configuration mode: the window appears, and closes.
  {
    test::Process module = test::StartProgram(ModuleFile(), L"/c");
    ASSERT_TRUE(module.started());
    HWND window = test::WaitForWindow(module.id(), L"", kProgramDeadlineMs);
    ASSERT_NE(window, nullptr) << "no configuration window";
    // A message box would mean the module found something wrong with the installation.
    EXPECT_NE(test::ClassName(window), L"#32770") << "message: " << test::MessageBoxText(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(module.WaitExit(kProgramDeadlineMs).has_value()) << "the window did not close";
  }
}

// With the basic interface the user sees why a package is refused: the text of the message box
// that the refused install shows, and msiexec's exit code once it is answered.
struct Refusal {
  std::wstring message;
  std::optional<DWORD> exitCode;
};

Refusal RefusedWithMessage(const std::wstring& package) {
  const std::wstring log = test::TempFilePath(L"msiexec") + L".log";
  test::Process msiexec = test::StartProgram(SystemFolder() + L"\\msiexec.exe",
                                             L"/i \"" + package + L"\" /qb /l*v \"" + log + L"\"");
  const HWND box = test::WaitForWindow(msiexec, L"#32770", kInstallerDeadlineMs);
  if (box == nullptr) {
    ADD_FAILURE() << "no message for the refused install\n" << ReadLog(log);
    return {L"", msiexec.WaitExit(kInstallerDeadlineMs)};
  }
  Refusal refusal{test::MessageBoxText(box), std::nullopt};
  test::PressMessageBoxOk(box);
  refusal.exitCode = msiexec.WaitExit(kInstallerDeadlineMs);
  DeleteFileW(log.c_str());
  return refusal;
}

void ExpectNothingInstalled() {
  EXPECT_TRUE(ProgramEntries().empty());
  EXPECT_TRUE(InstalledProducts().empty());
  EXPECT_EQ(Root(), std::nullopt);
  EXPECT_FALSE(Exists(ModuleFile()));
  wchar_t wow64[MAX_PATH];
  const UINT wow64Length = GetSystemWow64DirectoryW(wow64, MAX_PATH);  // none on 32-bit Windows
  if (wow64Length > 0) {
    EXPECT_FALSE(Exists(std::wstring(wow64, wow64Length) + L"\\halvorine.scr"));
  }
  // Every Program Files folder this Windows has.
  for (const wchar_t* folder : {L"ProgramFiles", L"ProgramW6432", L"ProgramFiles(x86)"}) {
    const std::wstring programFiles = Environment(folder);
    if (!programFiles.empty()) {
      EXPECT_FALSE(Exists(programFiles + L"\\Corvandel")) << programFiles;
    }
  }
}

// The other architecture's module would not be this Windows' own screensaver, and changes nothing.
// On 64-bit Windows the x86 package's own condition refuses it, naming the package to take instead;
// on 32-bit Windows, Windows Installer refuses an x64 package itself, before any condition of ours.
#ifdef _WIN64
constexpr DWORD kOtherArchitectureRefused = ERROR_INSTALL_FAILURE;
constexpr bool kRefusalNamesThisPackage = true;
#else
constexpr DWORD kOtherArchitectureRefused = ERROR_INSTALL_PLATFORM_UNSUPPORTED;
constexpr bool kRefusalNamesThisPackage = false;
#endif

TEST_F(PackageTest, OtherArchitecturesPackageIsRefused) {
  const std::wstring other = PackageOf(kOtherWindows);
  ASSERT_TRUE(Exists(other)) << "no package at " << other;

  const InstallerRun quiet = Install(other);
  EXPECT_INSTALLER_EXIT(quiet, kOtherArchitectureRefused);
  ExpectNothingInstalled();

  if (kRefusalNamesThisPackage) {
    const Refusal refusal = RefusedWithMessage(other);
    EXPECT_NE(refusal.message.find(PackageFileName(kThisWindows)), std::wstring::npos)
        << "message: " << refusal.message;
    EXPECT_EQ(refusal.exitCode, std::optional<DWORD>(kOtherArchitectureRefused));
    ExpectNothingInstalled();
  }
}

// Wine reports the Windows version that HKCU\Software\Wine names to the programs it starts; the
// session's own comes back afterwards.
class WindowsVersion {
 public:
  explicit WindowsVersion(const wchar_t* version) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine", 0, nullptr, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key_.put(), nullptr);
    previous_ = ReadString(HKEY_CURRENT_USER, L"Software\\Wine", L"Version", 0);
    Set(version);
  }
  ~WindowsVersion() {
    if (previous_) {
      Set(previous_->c_str());
    } else {
      RegDeleteValueW(key_.get(), L"Version");
    }
  }
  WindowsVersion(const WindowsVersion&) = delete;
  WindowsVersion& operator=(const WindowsVersion&) = delete;

 private:
  void Set(const wchar_t* version) {
    RegSetValueExW(key_.get(), L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                   static_cast<DWORD>((std::wcslen(version) + 1) * sizeof(wchar_t)));
  }
  win::UniqueKey key_;
  std::optional<std::wstring> previous_;
};

// Either side of the oldest Windows the package is for.
TEST_F(PackageTest, WindowsOlderThan8IsRefused) {
  const std::wstring package = PackageOf(kThisWindows);
  {
    WindowsVersion windows7(L"win7");
    const InstallerRun quiet = Install(package);
    EXPECT_INSTALLER_EXIT(quiet, ERROR_INSTALL_FAILURE);
    ExpectNothingInstalled();
    const Refusal refusal = RefusedWithMessage(package);
    EXPECT_NE(refusal.message.find(L"needs Windows 8 or later"), std::wstring::npos)
        << "message: " << refusal.message;
    ExpectNothingInstalled();
  }
  WindowsVersion windows8(L"win8");
  const InstallerRun install = Install(package);
  EXPECT_INSTALLER_EXIT(install, ERROR_SUCCESS);
}

// What a user saved: machine-wide, and per user where the machine's key could not be written.
const wchar_t* const kSavedSettings[][2] = {
    {L"VideoMode", L"1024x768"}, {L"Volume", L"3"}, {L"Blur", L"1"}};

void SaveSettings() {
  for (const auto& setting : kSavedSettings) {
    test::StoreSetting(setting[0], setting[1], test::Layer::Machine);
    test::StoreSetting(setting[0], setting[1], test::Layer::User);
  }
}

void ExpectSettingsKept() {
  for (const auto& setting : kSavedSettings) {
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kSettingsKey, setting[0], KEY_WOW64_32KEY),
              setting[1]);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kSettingsKey, setting[0], KEY_WOW64_32KEY), setting[1]);
  }
}

TEST_F(PackageTest, NewerVersionUpgradesInPlaceKeepingSettingsAndTheOlderIsRefused) {
  const Layout& layout = kThisWindows;
  const std::wstring current = PackageOf(layout);
  const std::wstring newer = WindowsPath(HALVORINE_NEWER_PACKAGE);
  const InstallerRun install = Install(current);
  EXPECT_INSTALLER_EXIT(install, ERROR_SUCCESS);
  SaveSettings();

  const InstallerRun upgrade = Install(newer);
  EXPECT_INSTALLER_EXIT(upgrade, ERROR_SUCCESS);
  std::vector<ProgramEntry> entries = ProgramEntries();
  ASSERT_EQ(entries.size(), 1u) << "the upgrade left two entries";
  EXPECT_EQ(entries[0].version, Widen(HALVORINE_NEWER_VERSION));
  EXPECT_EQ(PeMachine(ModuleFile()), layout.machine);
  EXPECT_EQ(PeMachine(EngineFolder(layout) + L"\\Ulvo.exe"), layout.machine);
  EXPECT_EQ(Root(), EngineFolder(layout));
  ExpectSettingsKept();

  // Quietly: the install fails and changes nothing.
  const InstallerRun quiet = Install(current);
  EXPECT_INSTALLER_EXIT(quiet, ERROR_INSTALL_FAILURE);
  entries = ProgramEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].version, Widen(HALVORINE_NEWER_VERSION));
  EXPECT_EQ(Root(), EngineFolder(layout));

  // With the basic interface a user sees why.
  const Refusal refusal = RefusedWithMessage(current);
  EXPECT_NE(refusal.message.find(L"or a newer version is already installed"), std::wstring::npos)
      << "message: " << refusal.message;
  EXPECT_EQ(refusal.exitCode, std::optional<DWORD>(ERROR_INSTALL_FAILURE));

  // The settings belong to the user: uninstalling takes Root and leaves them.
  const InstallerRun uninstall = Uninstall(newer);
  EXPECT_INSTALLER_EXIT(uninstall, ERROR_SUCCESS);
  ExpectNothingOfOursLeft(layout);
  ExpectSettingsKept();
}

}  // namespace
}  // namespace halvorine
