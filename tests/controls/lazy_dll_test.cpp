/*
 * Checks that system DLLs load from the system folder and that a DLL planted beside the program is
 * not picked up. The planted one is first loaded the plain way, which proves that it can be found
 * there; after that the program's own loaders must refuse it. The last step changes how a plain
 * LoadLibrary searches, so it has to follow that proof.
 */
#include "system/lazy_dll.h"

#include <gtest/gtest.h>

#include <string>

#include "system/app_error.h"

namespace efx {
namespace {

// Built beside this test program, where a plain LoadLibrary looks first.
constexpr const wchar_t* kPlanted = L"efxplanted.dll";

std::wstring ModuleFolder(HMODULE module) {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring file(path, length);
  return file.substr(0, file.find_last_of(L'\\'));
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH];
  return std::wstring(folder, GetSystemDirectoryW(folder, MAX_PATH));
}

class SystemDllTest : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(SystemDllTest, ComesFromTheSystemFolderByNameAndByFullPath) {
  HMODULE byName = LoadSystemDll(GetParam());
  ASSERT_NE(byName, nullptr) << GetLastError();
  EXPECT_EQ(_wcsicmp(ModuleFolder(byName).c_str(), SystemFolder().c_str()), 0)
      << ModuleFolder(byName);
  HMODULE byPath = LoadSystemDllByPath(GetParam());
  EXPECT_EQ(byPath, byName);
  // Both handles name one module, and each load counted one reference, so both are freed.
  FreeLibrary(byPath);
  FreeLibrary(byName);
}

// The DLLs that the dialogs, the sound and dropped files load on first use.
INSTANTIATE_TEST_SUITE_P(LoadedOnFirstUse, SystemDllTest,
                         ::testing::Values(L"comdlg32.dll", L"winmm.dll", L"shell32.dll"),
                         [](const auto& info) {
                           // GoogleTest wants names without punctuation, so the part from the dot
                           // on is cut: winmm.dll becomes winmm.
                           std::wstring name = info.param;
                           return std::string(name.begin(), name.begin() + name.find(L'.'));
                         });

TEST(PlantedDllTest, ADllBesideTheProgramIsNeverLoaded) {
  HMODULE plain = LoadLibraryW(kPlanted);
  ASSERT_NE(plain, nullptr) << "the planted DLL is not beside the test program";
  EXPECT_NE(GetProcAddress(plain, "PlantedFunction"), nullptr);
  // Freed before the next checks, because LoadLibrary returns a module that is already loaded
  // without searching for it.
  FreeLibrary(plain);

  EXPECT_EQ(LoadSystemDll(kPlanted), nullptr);
  EXPECT_EQ(LoadSystemDllByPath(kPlanted), nullptr);
  EXPECT_THROW(LoadDllFunction(kPlanted, "PlantedFunction"), AppError);

  SearchDllsInSystemFolderOnly();
  EXPECT_EQ(LoadLibraryW(kPlanted), nullptr) << "a plain search still looks beside the program";
  EXPECT_NE(LoadLibraryW(L"winmm.dll"), nullptr) << GetLastError();
}

}  // namespace
}  // namespace efx
