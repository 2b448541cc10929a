// Screen-reader names, read as a screen reader reads them: through oleacc's
// object for each control's client area.
#include <windows.h>
#include <oleacc.h>
#include <gtest/gtest.h>

#include <string>

#include "form_fixture.h"

namespace efx::test {
namespace {

// oleacc and the BSTR release, loaded as a screen reader's helper loads them.
class Oleacc {
 public:
  Oleacc() : oleacc_(LoadLibraryW(L"oleacc.dll")), oleaut32_(LoadLibraryW(L"oleaut32.dll")) {
    objectFromWindow_ = reinterpret_cast<decltype(&AccessibleObjectFromWindow)>(
        reinterpret_cast<void*>(GetProcAddress(oleacc_, "AccessibleObjectFromWindow")));
    freeString_ = reinterpret_cast<decltype(&SysFreeString)>(
        reinterpret_cast<void*>(GetProcAddress(oleaut32_, "SysFreeString")));
  }
  ~Oleacc() {
    FreeLibrary(oleacc_);
    FreeLibrary(oleaut32_);
  }
  bool Loaded() const { return objectFromWindow_ && freeString_; }

  // The name of the control's client object; "(none)" when it has none.
  std::wstring NameOf(HWND control) const {
    IAccessible* object = nullptr;
    HRESULT found = objectFromWindow_(control, static_cast<DWORD>(OBJID_CLIENT),
                                      __uuidof(IAccessible), reinterpret_cast<void**>(&object));
    if (FAILED(found) || !object) return L"(no object)";
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    HRESULT named = object->get_accName(self, &name);
    std::wstring result = named == S_OK && name ? std::wstring(name) : L"(none)";
    freeString_(name);
    object->Release();
    return result;
  }

 private:
  HMODULE oleacc_;
  HMODULE oleaut32_;
  decltype(&AccessibleObjectFromWindow) objectFromWindow_ = nullptr;
  decltype(&SysFreeString) freeString_ = nullptr;
};

struct NamedControl {
  const char* control;
  const wchar_t* name;
};

const NamedControl kNames[] = {
    {"Edit1", L"設定ファイル名"},
    {"Edit2", L"セット名"},
    {"Edit3", L"正解画像"},
    {"Edit4", L"正解音"},
    {"Edit5", L"誤答画像"},
    {"Edit6", L"誤答音"},
    {"Edit7", L"通常画像"},
    {"SpinEdit1", L"セット選択"},
    {"SpeedButton1", L"このセットに決めます"},
    {"SpeedButton2", L"ヘルプ"},
};

using AccessibleNameTest = FormTest;

TEST_F(AccessibleNameTest, BoxesAreNamedByTheirLabelsAndGlyphButtonsByTheirHints) {
  Open();
  Oleacc oleacc;
  ASSERT_TRUE(oleacc.Loaded());
  for (const NamedControl& c : kNames) {
    EXPECT_EQ(oleacc.NameOf(C(c.control)), c.name) << c.control;
  }
}

}  // namespace
}  // namespace efx::test
