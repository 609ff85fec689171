// The real platform layer against a scratch folder: outputs replaced whole,
// names that name no file, and the path the final report shows.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace quillmark {
namespace {

namespace fs = std::filesystem;

// True when `open` throws a FileError that gives the system's reason.
template <typename Open>
bool FailsWithReason(Open open) {
  // Only FileError is caught. Another exception type leaves this function and fails the test,
  // while an open that succeeds gives false.
  try {
    open();
  } catch (const FileError& failure) {
    return !failure.reason().empty();
  }
  return false;
}

// Gives a test an empty scratch folder and a real Platform. The helpers reach the files through
// the standard library, so the checks do not depend on the code under test.
class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name is part of the folder name, so tests of this fixture do not share files. A
    // folder left behind by an interrupted run is removed before the new one is made.
    folder_ = fs::temp_directory_path() / (std::string("quillmark-platform-") + test->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~PlatformTest() override { fs::remove_all(folder_); }

  // An empty name gives the folder with a trailing separator, which lets a test append raw UTF-8
  // bytes to it.
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  void Put(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are in the file when
    // Put returns. Binary mode keeps line ends unchanged on Windows.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }

  // A file that does not exist reads as an empty string. Tests that must tell a missing file from
  // an empty one also look at Names().
  std::string Get(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  std::unique_ptr<Platform> platform_ = MakePlatform();
};

TEST_F(PlatformTest, OutputReachesItsNameOnlyAtClose) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier file" : "new file");
    if (earlier) Put("out.rtf", "yesterday");
    std::unique_ptr<OutputFile> out = platform_->OpenForWriting(Path("out.rtf"));
    ASSERT_NE(out, nullptr);
    out->Write("new ");
    out->Write("text");
    // Meanwhile the target is as it was, and the new file is the program's own.
    EXPECT_EQ(Get("out.rtf"), earlier ? "yesterday" : "");
    const std::vector<std::string> during = Names();
    // An earlier file adds its own entry beside the temporary one. "out.rtf" is a prefix of the
    // temporary name and sorts before it, so back() is the temporary file in both rounds.
    ASSERT_EQ(during.size(), earlier ? 2u : 1u);
    EXPECT_NE(during.back().find("out.rtf.quillmark-"), std::string::npos) << during.back();
    out->Close();
    out->Close();  // a second Close does nothing
    EXPECT_EQ(Get("out.rtf"), "new text");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.rtf"});
    fs::remove(Path("out.rtf"));
  }
}

TEST_F(PlatformTest, OutputNotClosedLeavesTheTargetAsItWas) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier file" : "new file");
    if (earlier) Put("out.rtf", "yesterday");
    std::unique_ptr<OutputFile> out = platform_->OpenForWriting(Path("out.rtf"));
    ASSERT_NE(out, nullptr);
    out->Write(std::string(200000, 'x'));
    // Destroying the output without Close() must discard the temporary file. Names() then shows
    // only what was there before.
    out.reset();
    EXPECT_EQ(Names(), earlier ? std::vector<std::string>{"out.rtf"} : std::vector<std::string>{});
    if (earlier) {
      EXPECT_EQ(Get("out.rtf"), "yesterday");
    }
  }
}

// Both outputs are open at once, so they need separate temporary files. The one closed last wins,
// and because "second" is the shorter text, any remains of the first would show.
TEST_F(PlatformTest, TwoOutputsOfOneNameEachLeaveAWholeFile) {
  std::unique_ptr<OutputFile> first = platform_->OpenForWriting(Path("out.rtf"));
  std::unique_ptr<OutputFile> second = platform_->OpenForWriting(Path("out.rtf"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->Write("first, longer text");
  second->Write("second");
  first->Close();
  EXPECT_EQ(Get("out.rtf"), "first, longer text");
  second->Close();
  EXPECT_EQ(Get("out.rtf"), "second");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.rtf"});
}

TEST_F(PlatformTest, NamesThatNameNoFile) {
  Put("out", "kept");
  // The explicit length 8 keeps the zero byte inside the name. A call that stopped at that byte
  // would open "out", which is why that file exists and must still hold "kept" at the end.
  std::vector<std::string> names = {std::string("out\0.rtf", 8)};
#ifdef _WIN32
  // Windows reserves these names in upper and lower case and also with an extension, so opening
  // one could reach a device instead of a file.
  for (const char* device :
       {"NUL", "nul.rtf", "AUX", "CON", "PRN", "COM1", "lpt9.txt", "CONOUT$"}) {
    names.push_back(device);
  }
#endif
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(platform_->FileExists(Path(name)));
    EXPECT_TRUE(FailsWithReason([&] { platform_->OpenForWriting(Path(name)); }));
    EXPECT_TRUE(FailsWithReason([&] { platform_->OpenForReading(Path(name)); }));
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"out"});
  EXPECT_EQ(Get("out"), "kept");
}

// Covers a missing parent folder and a folder given where a file is expected. On POSIX systems a
// plain read-only open of a folder succeeds, so the refusal to read one needs a check of its own.
TEST_F(PlatformTest, OutputThatCannotBeOpenedSaysWhy) {
  EXPECT_TRUE(FailsWithReason([&] { platform_->OpenForWriting(Path("missing/out.rtf")); }));
  fs::create_directory(Path("folder"));
  EXPECT_TRUE(FailsWithReason([&] { platform_->OpenForWriting(Path("folder")); }));
  EXPECT_TRUE(FailsWithReason([&] { platform_->OpenForReading(Path("folder")); }));
}

TEST_F(PlatformTest, NamesOutsideWindows1252AreKeptInUtf8) {
  // «Łódź» in UTF-8: on Windows it reaches the wide-character calls whole.
  const std::string lodz =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA";
  // The u8 literal builds the path from Unicode, independent of the system's code page. It is a
  // second route to the folder that the raw bytes in `lodz` name.
  const fs::path folder = folder_ / fs::path(u8"\u0141\u00F3d\u017A");
  fs::create_directory(folder);
  const std::string name = Path("") + lodz + "/out.rtf";
  std::unique_ptr<OutputFile> out = platform_->OpenForWriting(name);
  ASSERT_NE(out, nullptr);
  out->Write("text");
  out->Close();
  EXPECT_TRUE(fs::exists(folder / "out.rtf"));
  EXPECT_TRUE(platform_->FileExists(name));
  EXPECT_NE(platform_->OpenForReading(name), nullptr);

  // The current folder belongs to the whole process. It is restored at the end so that later tests
  // do not start in a deleted folder, and because Windows will not remove a folder that is in use
  // as the current one.
  const std::string before = platform_->CurrentFolder();
  ASSERT_TRUE(platform_->ChangeFolder(Path("") + lodz));
  EXPECT_TRUE(platform_->CurrentFolder().ends_with(lodz)) << platform_->CurrentFolder();
  EXPECT_TRUE(platform_->FileExists("out.rtf"));
  platform_->ChangeFolder(before);
}

TEST_F(PlatformTest, ReportShowsAFullPathAsItStands) {
  const std::string full = Path("out.rtf");
  EXPECT_EQ(platform_->SavedPath(full), full);
  EXPECT_EQ(platform_->SavedPath("out.rtf"),
            platform_->CurrentFolder() + platform_->FolderSeparator() + "out.rtf");
}

#ifndef _WIN32
// Replacing a file whole puts a new file under the old name, and a new file gets default
// permissions. These bits, 0640, have to be carried over from the file being replaced.
TEST_F(PlatformTest, ReplacedFileKeepsItsPermissionBits) {
  Put("out.rtf", "yesterday");
  fs::permissions(Path("out.rtf"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::unique_ptr<OutputFile> out = platform_->OpenForWriting(Path("out.rtf"));
  ASSERT_NE(out, nullptr);
  out->Write("today");
  out->Close();
  EXPECT_EQ(Get("out.rtf"), "today");
  EXPECT_EQ(fs::status(Path("out.rtf")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(PlatformTest, LinkStaysALinkAndDevicesAreWrittenDirectly) {
  Put("real.rtf", "yesterday");
  // A relative link target is resolved from the link's own folder, so this points at the real.rtf
  // beside it.
  fs::create_symlink("real.rtf", Path("link.rtf"));
  std::unique_ptr<OutputFile> out = platform_->OpenForWriting(Path("link.rtf"));
  ASSERT_NE(out, nullptr);
  out->Write("today");
  out->Close();
  // Renaming a finished file onto the link's name would replace the link itself. The output has to
  // land at the link's target for both checks to hold.
  EXPECT_TRUE(fs::is_symlink(Path("link.rtf")));
  EXPECT_EQ(Get("real.rtf"), "today");

  // A device cannot be replaced by renaming a file over it, so the bytes go straight to it and it
  // must still be a character device afterwards.
  out = platform_->OpenForWriting("/dev/null");
  ASSERT_NE(out, nullptr);
  out->Write("gone");
  out->Close();
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(PlatformTest, LinkToAMissingFileIsRefused) {
  // A link to a file that exists is followed (above); one to a missing file
  // is refused, and nothing is created where it points.
  fs::create_symlink("missing.rtf", Path("dangling.rtf"));
  // A link may be created before its target. It only has to exist by the time IsDanglingLink
  // looks, and the next statement sees to that.
  fs::create_symlink("real.rtf", Path("link.rtf"));
  Put("real.rtf", "yesterday");
  EXPECT_TRUE(platform_->IsDanglingLink(Path("dangling.rtf")));
  EXPECT_FALSE(platform_->IsDanglingLink(Path("link.rtf")));
  EXPECT_FALSE(platform_->IsDanglingLink(Path("real.rtf")));
  EXPECT_FALSE(platform_->IsDanglingLink(Path("nothing.rtf")));
  try {
    platform_->OpenForWriting(Path("dangling.rtf"));
    ADD_FAILURE() << "a link to a missing file was opened";
  } catch (const FileError& failure) {
    EXPECT_EQ(failure.reason(), kDanglingLinkReason);
  }
  EXPECT_TRUE(fs::is_symlink(Path("dangling.rtf")));
  EXPECT_FALSE(fs::exists(Path("missing.rtf")));
  // The three entries are the two links and real.rtf. A fourth would be a temporary file left by
  // the refused open or a file created at the link's target.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3);
}
#endif

}  // namespace
}  // namespace quillmark
