// What Quorvel.exe carries besides its code, read from the built file as the
// system's loader and shell read it: the manifest, the version information
// and the icon.

#include "TestWin32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ProgramFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryExW(TestUtf16(QUORVEL_PROGRAM).c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << QUORVEL_PROGRAM;
    }
    void TearDown() override
    {
        if (module)
            FreeLibrary(module);
    }
    std::string resource(LPCWSTR type, LPCWSTR name) const
    {
        const HRSRC found = FindResourceW(module, name, type);
        if (!found)
            return {};
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }
    HMODULE module = nullptr;
};

TEST_F(ProgramFile, ManifestAsksForCommonControls6AsInvokerAndSystemDpi)
{
    const std::string manifest = resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    for (const char* wanted :
         {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "level=\"asInvoker\"",
          "uiAccess=\"false\"", ">true</dpiAware>", ">system</dpiAwareness>"})
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
}

TEST_F(ProgramFile, VersionIsOneZeroZeroZero)
{
    const std::string block = resource(MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(block.empty());
    // VerQueryValue wants a writable copy of the block.
    std::string copy = block;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    for (const wchar_t* key : {L"\\StringFileInfo\\041904B0\\FileVersion", L"\\StringFileInfo\\041904B0\\ProductVersion"}) {
        wchar_t* text = nullptr;
        ASSERT_TRUE(VerQueryValueW(copy.data(), key, reinterpret_cast<void**>(&text), &size)) << key;
        EXPECT_EQ(std::wstring(text), L"1.0.0.0");
    }
}

TEST_F(ProgramFile, TheFirstIconIsTheProgramsOwn)
{
    // The shell shows the file's first icon group.
    struct First {
        std::wstring name;
    } first;
    EnumResourceNamesW(
        module, MAKEINTRESOURCEW(14),
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) -> BOOL {
            reinterpret_cast<First*>(out)->name = IS_INTRESOURCE(name) ? L"#" : name;
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&first));
    EXPECT_EQ(first.name, L"APPICON");
    const HICON icon = static_cast<HICON>(LoadImageW(module, L"APPICON", IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(icon, nullptr);
    if (icon)
        DestroyIcon(icon);
}

}  // namespace
