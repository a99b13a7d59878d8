// What only Windows can show: the system's code page, names of any script
// through the wide file functions, files held open by another program, and
// paths longer than the classic limit. Built for Windows only; run under
// Wine as a Japanese system.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gaibu/JwwGaibu.h"
#include "gaibu/write/AtomicFile.h"
#include "tests/TempDir.h"
#include "util/MyFunc.h"
#include "util/platform/AnsiCodePage.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::vector<std::u16string> Entries(const fs::path& dir) {
    std::vector<std::u16string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().u16string());
    return names;
}

// A folder whose name is Japanese, as a user's program folder may be.
class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testdir::Make("windows_files.") / testdir::Utf8Path("図面フォルダ");
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_.parent_path(), ec);
    }
    std::u16string Name(const char16_t* leaf) const { return (dir_ / fs::path(leaf)).u16string(); }

    fs::path dir_;
};

}  // namespace

TEST(WindowsCodePage, IsTheJapaneseOne) {
    // The tests of the reader and the writer take code page 932 for the
    // system's; run them as a Japanese system does.
    EXPECT_EQ(jww::platform::AnsiCodePage(), 932u);
}

TEST_F(WindowsFiles, SampleInCodePage932ReadAndWrittenBackInAJapaneseFolder) {
    const std::string sample = ReadAll(fs::path(JWW_SOURCE_DIR) / "examples" / "JWC_TEMP.TXT");
    ASSERT_FALSE(sample.empty());
    ASSERT_NE(sample.substr(0, 3), "\xEF\xBB\xBF");  // no byte-order mark
    WriteAll(dir_ / "JWC_TEMP.TXT", sample);

    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(Name(u"JWC_TEMP.TXT")));
    EXPECT_EQ(d.EntN, 87);
    d.S_Init();
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(d.SaveTempFile(Name(u"結果.txt")));
    EXPECT_TRUE(ExistFile(Name(u"結果.txt")));
    // The texts go back in code page 932, as they came.
    const std::string result = ReadAll(dir_ / fs::path(u"結果.txt"));
    EXPECT_NE(result.find("\"\x8B\x8F\x8A\xD4\x81\x45\x90\x48\x93\xB0\r\n"),
              std::string::npos);  // 居間・食堂
    EXPECT_TRUE(RemoveFile(Name(u"結果.txt")));
    EXPECT_FALSE(ExistFile(Name(u"結果.txt")));
}

TEST_F(WindowsFiles, ResultHeldOpenByAnotherProgram) {
    const fs::path target = dir_ / "result.txt";
    WriteAll(target, "old\r\n");
    // Opened without sharing, as a program that holds the file would.
    HANDLE held =
        ::CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    TJGdata d;
    d.S_Init();
    d.S_Line(0, 0, 100, 0);
    EXPECT_FALSE(d.SaveTempFile(target.u16string()));
    ::CloseHandle(held);
    // The held file could be neither replaced nor removed: it is still the
    // old one, whole, and nothing else was left beside it.
    EXPECT_EQ(ReadAll(target), "old\r\n");
    EXPECT_EQ(Entries(dir_), std::vector<std::u16string>{u"result.txt"});
}

TEST_F(WindowsFiles, FolderThatCannotTakeFiles) {
    WriteAll(dir_ / "plain", "x");
    TJGdata d;
    d.S_Init();
    d.S_Line(0, 0, 100, 0);
    EXPECT_FALSE(d.SaveTempFile(Name(u"plain\\result.txt")));
    EXPECT_FALSE(d.SaveTempFile(Name(u"missing\\result.txt")));
    EXPECT_EQ(Entries(dir_), std::vector<std::u16string>{u"plain"});
}

TEST_F(WindowsFiles, PathLongerThanTheClassicLimitIsWholeOrNothing) {
    const std::u16string name = Name(u"") + std::u16string(240, u'a') + u".txt";
    ASSERT_GT(name.size(), static_cast<std::size_t>(MAX_PATH));
    TJGdata d;
    d.S_Init();
    d.S_Line(0, 0, 100, 0);
    if (d.SaveTempFile(name)) {
        EXPECT_EQ(Entries(dir_).size(), 1u);
        EXPECT_EQ(ReadAll(fs::path(name)), "0 0 100 0\r\n");
    } else {
        EXPECT_TRUE(Entries(dir_).empty());
    }
}

// Outputs that are no file: the null device takes the bytes and is never
// replaced (no file of its name appears in the folder where the save ran),
// a pipe is written through, and a folder is refused and kept as it was.
TEST_F(WindowsFiles, OutputsThatAreNoFile) {
    // A device name reaches the device from any folder.
    fs::current_path(dir_);
    for (const char16_t* name : {u"NUL", u"nul", u"\\\\.\\NUL"}) {
        jww::detail::TAtomicFile f(name);
        EXPECT_TRUE(f.Write("hq\r\n"));
        EXPECT_TRUE(f.Commit());
    }
    TJGdata d;
    EXPECT_TRUE(d.SaveTempFile(u"NUL"));
    EXPECT_TRUE(Entries(dir_).empty());

    // A pipe: the bytes arrive in order.
    const std::wstring pipe =
        L"\\\\.\\pipe\\jww_atomicfile_test_" + std::to_wstring(::GetCurrentProcessId());
    HANDLE server = ::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0,
                                       1 << 20, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    {
        jww::detail::TAtomicFile f(std::u16string(pipe.begin(), pipe.end()));
        EXPECT_TRUE(f.Write("hq\r\n"));
        EXPECT_TRUE(f.Write("abc\r\n"));
        EXPECT_TRUE(f.Commit());
    }
    char buf[64] = {};
    DWORD got = 0;
    ::ConnectNamedPipe(server, nullptr);  // connected already: ERROR_PIPE_CONNECTED
    EXPECT_TRUE(::ReadFile(server, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(std::string(buf, got), "hq\r\nabc\r\n");
    ::CloseHandle(server);

    fs::create_directory(dir_ / "folder");
    WriteAll(dir_ / "folder" / "inner", "keep");
    for (const jww::detail::TOldFile old :
         {jww::detail::TOldFile::RemoveAtStart, jww::detail::TOldFile::KeepUntilReplaced}) {
        jww::detail::TAtomicFile f(Name(u"folder"), old);
        EXPECT_FALSE(f.Write("hq\r\n"));
        EXPECT_FALSE(f.Commit());
    }
    EXPECT_EQ(ReadAll(dir_ / "folder" / "inner"), "keep");
    EXPECT_EQ(Entries(dir_), std::vector<std::u16string>{u"folder"});
    fs::current_path(dir_.parent_path().parent_path());
}
