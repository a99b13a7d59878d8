// The version resource and the icon of q418.exe and gaibu.exe, read back as
// Explorer reads them: GetFileVersionInfoW and VerQueryValueW for the
// Properties (version, product, description, in Japanese and in English),
// and the first icon group, whose images must be those of the project's
// icon, packaging/q418.ico.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "util/CodePage.h"

namespace {

// One program under test. The name labels the failure trace and, with ".exe" added, is the
// OriginalFilename the resource must carry; the path is UTF-8 and goes through Wide before any
// Windows call.
struct TExe {
    const char* name;
    const char* path;
    const char16_t* descriptionJa;
    const char16_t* descriptionEn;
};

// Both tests loop over this table, so a program added here gets the version checks and the icon
// checks alike. The descriptions are compared character for character, including the full-width
// dash of the Japanese ones.
const TExe kExes[] = {
    {"q418", JWW_BINARY_DIR "/winapp/q418.exe", u"q418－要素数表示", u"q418 - entity counts"},
    {"gaibu", JWW_BINARY_DIR "/tools/gaibu.exe", u"gaibu－交換ファイルのコマンドライン ツール",
     u"gaibu - command-line tool for exchange files"},
};

// Copies code unit by code unit. That is enough because wchar_t is 16 bits wide on Windows, so
// surrogate pairs pass through unchanged.
std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
std::wstring Wide(const std::string& utf8) { return Wide(FromUtf8(utf8)); }

std::vector<char> VersionInfo(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<char> block(size);
    // A missing resource and a failed read both come back as an empty block, which the caller
    // asserts on. VerQueryValueW hands out pointers into this block, so it must outlive every
    // value looked up in it.
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, block.data())) block.clear();
    return block;
}

// A string of the version resource in one translation ("041104b0"), or
// "(none)".
std::wstring Value(std::vector<char>& block, const wchar_t* translation, const wchar_t* name) {
    // For example \StringFileInfo\041104b0\FileDescription: the language 0411 and the code page
    // 04b0 (1200), both in hexadecimal.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\") + translation + L"\\" + name;
    wchar_t* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) ||
        !text)
        return L"(none)";
    // The length reported for a string counts its terminating zero, which would make every
    // comparison fail; the loop below strips it.
    std::wstring s(text, length);
    while (!s.empty() && s.back() == L'\0') s.pop_back();
    return s;
}

// The images of an icon file, in the order of its directory.
std::vector<std::string> IconFileImages(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> images;
    // The header is six bytes, with the image count at offset 4. A file that could not be opened
    // reads as empty and ends here too, with no images.
    if (d.size() < 6) return images;
    auto u16 = [&](std::size_t at) {
        // Without the casts to unsigned char, a byte of 0x80 or more would be sign-extended and
        // set all the higher bits. The bytes 20 01 give 0x0120.
        return static_cast<uint32_t>(static_cast<unsigned char>(d[at]) |
                                     static_cast<unsigned char>(d[at + 1]) << 8);
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const uint32_t count = u16(4);
    // Directory entries are 16 bytes each, and the loop stops before one that is cut off: the
    // second entry is read only if the file has at least 6 + 32 = 38 bytes.
    for (uint32_t i = 0; i < count && 6 + 16 * (i + 1) <= d.size(); ++i) {
        const std::size_t entry = 6 + 16 * i;
        const uint32_t size = u32(entry + 8), offset = u32(entry + 12);
        // An image reaching past the end of the file is dropped, so the list can be shorter than
        // the count in the header.
        if (offset + static_cast<std::size_t>(size) <= d.size())
            images.push_back(d.substr(offset, size));
    }
    return images;
}

#pragma pack(push, 2)
// Packed to two bytes it takes 14 bytes, as in the resource; with default alignment it would be
// padded to 16 and every entry after the first would be read from the wrong place. Unlike an entry
// of an .ico file, it ends in the ID of an RT_ICON resource, not in a file offset.
struct TGroupEntry {  // an entry of an RT_GROUP_ICON resource
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Returns a copy, so the bytes stay valid after the module is freed. A resource that is not found
// gives an empty string.
std::string ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data ? std::string(static_cast<const char*>(data), SizeofResource(module, found))
                : std::string{};
}

}  // namespace

TEST(VersionResource, ExplorerShowsTheProjectsVersionAndNames) {
    for (const TExe& exe : kExes) {
        SCOPED_TRACE(exe.name);
        std::vector<char> block = VersionInfo(Wide(std::string(exe.path)));
        ASSERT_FALSE(block.empty()) << "no version resource in " << exe.path;

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDU);
        // Each DWORD holds two parts of the version, the earlier one in the high word: 1.2.3 would
        // be 0x00010002 and 0x00030000, with the fourth part zero.
        const DWORD high = (JWW_VERSION_MAJOR << 16) | JWW_VERSION_MINOR;
        const DWORD low = JWW_VERSION_PATCH << 16;
        EXPECT_EQ(fixed->dwFileVersionMS, high);
        EXPECT_EQ(fixed->dwFileVersionLS, low);
        EXPECT_EQ(fixed->dwProductVersionMS, high);
        EXPECT_EQ(fixed->dwProductVersionLS, low);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

        const std::wstring version = Wide(std::string(JWW_VERSION));
        const std::wstring name = Wide(std::string(exe.name));
        const struct {
            const wchar_t* translation;
            std::wstring description;
        } translations[] = {{L"041104b0", Wide(exe.descriptionJa)},
                            {L"040904b0", Wide(exe.descriptionEn)}};
        for (const auto& t : translations) {
            SCOPED_TRACE(ToUtf8(std::u16string(t.translation, t.translation + 8)));
            EXPECT_TRUE(Value(block, t.translation, L"FileDescription") == t.description);
            EXPECT_TRUE(Value(block, t.translation, L"ProductName") == L"q418");
            EXPECT_TRUE(Value(block, t.translation, L"FileVersion") == version);
            EXPECT_TRUE(Value(block, t.translation, L"ProductVersion") == version);
            EXPECT_TRUE(Value(block, t.translation, L"OriginalFilename") == name + L".exe");
        }
        // The translations Explorer chooses from: Japanese first.
        WORD* pairs = nullptr;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                                   reinterpret_cast<void**>(&pairs), &length));
        // The length is in bytes: two translations, each a language and a code page of one WORD.
        ASSERT_EQ(length, 8U);
        // These pairs must match the string table keys above: 0x411 with 1200 (0x4b0) is
        // "041104b0", and 0x409 with 1200 is "040904b0".
        EXPECT_EQ(pairs[0], 0x411);
        EXPECT_EQ(pairs[1], 1200);
        EXPECT_EQ(pairs[2], 0x409);
        EXPECT_EQ(pairs[3], 1200);
    }
}

TEST(VersionResource, TheFirstIconIsTheProjectsIcon) {
    const std::vector<std::string> images = IconFileImages(JWW_SOURCE_DIR "/packaging/q418.ico");
    // Also stops the test if the icon file could not be read, since the list would then be empty.
    ASSERT_GE(images.size(), 2U);
    for (const TExe& exe : kExes) {
        SCOPED_TRACE(exe.name);
        // Mapped as data only: no code of the program runs, and its resources can still be found
        // through the handle.
        HMODULE module = LoadLibraryExW(Wide(std::string(exe.path)).c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
        const std::string group = ResourceBytes(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
        ASSERT_GE(group.size(), 6U);
        WORD count = 0;
        std::memcpy(&count, group.data() + 4, sizeof count);
        ASSERT_EQ(count, images.size());
        // Six bytes of header and 14 for each entry: two images make 34 bytes.
        ASSERT_EQ(group.size(), 6 + count * sizeof(TGroupEntry));
        for (WORD i = 0; i < count; ++i) {
            TGroupEntry e;
            std::memcpy(&e, group.data() + 6 + i * sizeof(TGroupEntry), sizeof e);
            // The group holds only the descriptions; the pixels of each image lie in a separate
            // RT_ICON resource under the entry's ID. The images are compared in the order of the
            // icon file's directory, so a reordering fails as well.
            const std::string image = ResourceBytes(module, MAKEINTRESOURCEW(e.id), RT_ICON);
            EXPECT_EQ(image.size(), e.bytes) << i;
            EXPECT_TRUE(image == images[i]) << "image " << i << " is not the project's";
        }
        // What the shell extracts: a large and a small icon.
        HICON large = nullptr, small = nullptr;
        ExtractIconExW(Wide(std::string(exe.path)).c_str(), 0, &large, &small, 1);
        EXPECT_NE(large, nullptr);
        EXPECT_NE(small, nullptr);
        // Icons from ExtractIconExW belong to the caller, who must destroy them.
        if (large) DestroyIcon(large);
        if (small) DestroyIcon(small);
        FreeLibrary(module);
    }
}
