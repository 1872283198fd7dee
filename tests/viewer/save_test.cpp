#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#ifndef _WIN32
#include "tests/support/unprivileged.h"
#endif
#include "process/program_env.h"
#include "tests/ui/screen_test_fixture.h"
#include "viewer/viewer.h"

using namespace vora;

namespace {

struct StripCase {
  const char* Name;
  std::string Source;
  std::string Saved;
};

class SaveAsTextTest : public ::testing::TestWithParam<StripCase> {
 protected:
  TempDir dir;
};

TEST_P(SaveAsTextTest, SavedAsPlainText) {
  const std::string source = dir.Write("in.txt", GetParam().Source);
  const std::string target = dir.File("out.txt");
  ASSERT_TRUE(SaveAsText(source, target));
  EXPECT_EQ(ReadAll(target), GetParam().Saved);
  // Where the saver's blocks end does not matter: a CR at the end of one block
  // and its LF at the start of the next, a code or the 255-byte cut across two.
  for (const std::size_t block : {1, 2, 3, 7, 254, 255, 256}) {
    const std::string small = dir.File("small" + std::to_string(block) + ".txt");
    const bool ok = SaveAsText(source, small, false, nullptr, block);
    ASSERT_TRUE(ok) << block;
    EXPECT_EQ(ReadAll(small), GetParam().Saved) << "blocks of " << block;
  }
#ifndef _WIN32
  // Created as 0644 (less the umask): never executable, never writable by others.
  using std::filesystem::perms;
  const perms p = std::filesystem::status(target).permissions();
  EXPECT_EQ(p & (perms::owner_exec | perms::group_all | perms::others_all) &
                ~(perms::group_read | perms::others_read),
            perms::none);
  EXPECT_NE(p & perms::owner_write, perms::none);
#endif
}

const std::string k300 = std::string(100, 'a') + std::string(100, 'b') + std::string(100, 'c');

INSTANTIATE_TEST_SUITE_P(
    Lines, SaveAsTextTest,
    ::testing::Values(StripCase{"pipe_codes", "|07hello|08 world\r\n", "hello world\r\n"},
                      StripCase{"colour_sequences", "\x1b[1;31mred\x1b[0mtext\r\n", "redtext\r\n"},
                      // Everything from an ESC through the next "m" goes, text included.
                      StripCase{"other_sequence_swallows_text", "x \x1b[5Cy \x1b[0m z\r\n",
                                "x  z\r\n"},
                      StripCase{"esc_without_m_drops_the_rest", "keep\x1b[2Jgone\r\nnext\r\n",
                                "keep\r\nnext\r\n"},
                      StripCase{"non_codes_stay", "|24 |ab | x\r\n", "|24 |ab | x\r\n"},
                      StripCase{"cut_at_255", k300 + "\r\n", k300.substr(0, 255) + "\r\n"},
                      // The cut comes first: a code cut in half is no code any more.
                      StripCase{"cut_before_stripping", std::string(254, 'a') + "|07x\r\n",
                                std::string(254, 'a') + "|\r\n"},
                      StripCase{"line_ends", "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
                      StripCase{"empty_lines", "a\n\n\r\n\rb\n", "a\r\n\r\n\r\n\r\nb\r\n"},
                      StripCase{"empty_file", "", ""},
                      StripCase{"ctrl_z_ends_the_text",
                                "ab\x1a"
                                "cd\r\nef\r\n",
                                "ab\r\n"},
                      StripCase{"ctrl_z_after_line_end", "ab\r\n\x1aSAUCE00", "ab\r\n"},
                      StripCase{"block_characters_stay", "\xDB\xB2\xB1\xB0 \x82t\xE9\r\n",
                                "\xDB\xB2\xB1\xB0 \x82t\xE9\r\n"},
                      // A CR at the end of one 64 KiB block and its LF at the start of the next.
                      StripCase{"crlf_across_blocks", std::string(65535, 'q') + "\r\nz",
                                std::string(255, 'q') + "\r\nz\r\n"}),
    CaseName());

TEST(StripAnsiColorsTest, Cases) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\x1b[31mred", "red"},
      {"a\x1b"
       "bm c",
       "a c"},
      {"m\x1b[0mm", "mm"},
      {"\x1b[1m\x1b[2m", ""},
      {"tail\x1b[", "tail"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripAnsiColors(in), out) << in;
}

class SaveTargetTest : public ::testing::Test {
 protected:
  SaveTargetTest() { source = dir.Write("in.txt", "one\r\ntwo\r\n"); }
  TempDir dir;
  std::string source;
};

TEST_F(SaveTargetTest, ExistingTargetIsNeverTouched) {
  const std::string target = dir.Write("out.txt", "precious");
  EXPECT_FALSE(SaveAsText(source, target));
  EXPECT_EQ(ReadAll(target), "precious");
}

#ifndef _WIN32
// POSIX links; Windows opens no link in their place (symbolic links need a privilege there).
TEST_F(SaveTargetTest, LinkIsNotFollowed) {
  const std::string victim = dir.File("victim.txt");
  const std::string link = dir.File("link.txt");
  // A link to a file that does not exist yet: following it would create the file.
  std::filesystem::create_symlink(victim, link);
  EXPECT_FALSE(SaveAsText(source, link));
  EXPECT_FALSE(std::filesystem::exists(victim));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}
#endif

TEST_F(SaveTargetTest, DirectoryTargetIsRefused) {
  std::filesystem::create_directory(dir.File("sub"));
  EXPECT_FALSE(SaveAsText(source, dir.File("sub")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("sub")));
}

TEST_F(SaveTargetTest, MissingSourceWritesNothing) {
  EXPECT_FALSE(SaveAsText(dir.File("gone.txt"), dir.File("out.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
}

TEST_F(SaveTargetTest, TargetThatCannotBeCreated) {
  // A path under a regular file cannot be created, whoever runs the test.
  EXPECT_FALSE(SaveAsText(source, source + "/out.txt"));
  EXPECT_FALSE(SaveAsText(source, dir.File("no/such/dir/out.txt")));
}

#ifndef _WIN32
// Permission bits and file size limits are POSIX.
TEST_F(SaveTargetTest, ReadOnlyDirectory) {
  RUN_UNPRIVILEGED();  // root can write into a read-only directory
  const std::string ro = dir.File("ro");
  std::filesystem::create_directory(ro);
  ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
  EXPECT_FALSE(SaveAsText(source, ro + "/out.txt"));
  chmod(ro.c_str(), 0755);
  EXPECT_FALSE(std::filesystem::exists(ro + "/out.txt"));
}

TEST_F(SaveTargetTest, WriteFailureLeavesNoPartialFile) {
  // A file size limit makes the write fail part of the way, as a full disk would.
  std::string big;
  for (int i = 0; i < 4000; ++i)
    big += "a line of text to be saved, number " + std::to_string(i) + "\r\n";
  const std::string bigSource = dir.Write("big.txt", big);
  const std::string target = dir.File("out.txt");

  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = SaveAsText(bigSource, target);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_FALSE(ok);
  EXPECT_FALSE(std::filesystem::exists(target));
}
#endif

struct NameCase {
  const char* Name;
  std::string Typed;
  bool Safe;
};

class SaveNameTest : public ::testing::TestWithParam<NameCase> {
 protected:
  SaveNameTest() {
    saved_ = ProgramDir;
    ProgramDir = dir.Dir() + "prog/";
    std::filesystem::create_directory(ProgramDir);
    source = dir.Write("in.txt", "text\r\n");
  }
  ~SaveNameTest() override { ProgramDir = saved_; }

  TempDir dir;
  std::string source;

 private:
  std::string saved_;
};

TEST_P(SaveNameTest, OnlyPlainNamesInsideTheProgramDirectory) {
  const NameCase& c = GetParam();
  EXPECT_EQ(IsSafeSaveName(c.Typed), c.Safe);
  EXPECT_EQ(SaveArticle(source, c.Typed), c.Safe);
  // Names as UTF-8: Windows holds them in UTF-16, which its code page may not show.
  auto utf8 = [](const std::filesystem::path& p) {
    const std::u8string u = p.lexically_normal().u8string();
    return std::string(u.begin(), u.end());
  };
  std::vector<std::string> written;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Dir())) {
    if (e.is_regular_file()) written.push_back(utf8(e.path()));
  }
  if (c.Safe) {
    EXPECT_EQ(written.size(), 2u);
#ifdef _WIN32
    EXPECT_EQ(ReadAll(ProgramDir + Cp437ToUtf8(c.Typed)), "text\r\n");
#else
    EXPECT_EQ(ReadAll(ProgramDir + c.Typed), "text\r\n");
#endif
  } else {
    EXPECT_EQ(written, std::vector<std::string>{utf8(std::filesystem::path(source))});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveNameTest,
    ::testing::Values(NameCase{"plain", "notes.txt", true},
                      NameCase{"with_blank", "my notes", true}, NameCase{"dotfile", ".notes", true},
                      NameCase{"cp437", "caf\x82", true}, NameCase{"empty", "", false},
                      NameCase{"dot", ".", false}, NameCase{"dot_dot", "..", false},
                      NameCase{"parent", "../in2.txt", false},
                      NameCase{"absolute", "/tmp/x.txt", false},
                      NameCase{"subdir", "sub/x.txt", false}, NameCase{"tab", "a\tb", false},
                      NameCase{"escape", "a\x1b[m", false}, NameCase{"delete", "a\x7f", false},
                      NameCase{"newline", "a\nb", false}, NameCase{"blanks", "   ", false}),
    CaseName());

#ifdef _WIN32
// Windows: device names, drive colons, its other separator and the characters it
// refuses in a name.
INSTANTIATE_TEST_SUITE_P(
    WindowsNames, SaveNameTest,
    ::testing::Values(NameCase{"device", "con", false}, NameCase{"device_ext", "NUL.txt", false},
                      NameCase{"com_port", "com1", false}, NameCase{"printer", "Lpt9.log", false},
                      NameCase{"not_a_port", "com10", true}, NameCase{"drive", "c:x.txt", false},
                      NameCase{"backslash", "..\\in2.txt", false},
                      NameCase{"question", "what?", false},
                      NameCase{"trailing_dot", "notes.", false},
                      NameCase{"trailing_blank", "notes ", false}),
    CaseName());
#endif

TEST(FileExistsTest, FilesOnly) {
  TempDir dir;
  EXPECT_TRUE(FileExists(dir.Write("f.txt", "x")));
  EXPECT_FALSE(FileExists(dir.Dir()));
  EXPECT_FALSE(FileExists(dir.File("missing")));
  EXPECT_FALSE(FileExists(""));
}

// The save step as the reader meets it: where the file goes, in which encoding,
// and what the reader is told.
class SaveArticleTest : public ::testing::Test {
 protected:
  SaveArticleTest() : savedDir_(ProgramDir), savedUtf8_(LocaleUtf8) {
    ProgramDir = dir.Dir() + "prog/";
    std::filesystem::create_directory(ProgramDir);
    source = dir.Write("in.txt", "|07\xdb\xb0 caf\x82\x1b[1;31m!\r\nnext\n");
  }
  ~SaveArticleTest() override {
    ProgramDir = savedDir_;
    LocaleUtf8 = savedUtf8_;
  }

  TempDir dir;
  std::string source;

 private:
  std::string savedDir_;
  bool savedUtf8_;
};

TEST_F(SaveArticleTest, Utf8LocaleWritesTheGlyphsAndTheNameInUtf8) {
  LocaleUtf8 = true;
  const SaveResult r = SaveArticleAs(source, "caf\x82.txt");
  ASSERT_TRUE(r.Saved) << r.Error;
  EXPECT_EQ(r.Path, ProgramDir + "caf\xc3\xa9.txt");
  EXPECT_EQ(ReadAll(r.Path), "\xe2\x96\x88\xe2\x96\x91 caf\xc3\xa9!\r\nnext\r\n");
}

TEST_F(SaveArticleTest, OtherLocalesKeepCodePage437) {
  LocaleUtf8 = false;
  const SaveResult r = SaveArticleAs(source, "caf\x82.txt");
  ASSERT_TRUE(r.Saved) << r.Error;
#ifdef _WIN32
  // Windows names files in UTF-16: the name the reader typed, as its glyphs.
  EXPECT_EQ(r.Path, ProgramDir + "caf\xc3\xa9.txt");
#else
  EXPECT_EQ(r.Path, ProgramDir + "caf\x82.txt");
#endif
  EXPECT_EQ(ReadAll(r.Path), "\xdb\xb0 caf\x82!\r\nnext\r\n");
}

TEST_F(SaveArticleTest, AnExistingFileIsKeptAndTheReaderToldWhy) {
  const std::string existing = dir.Write("prog/notes.txt", "mine");
  const SaveResult r = SaveArticleAs(source, "notes.txt");
  EXPECT_FALSE(r.Saved);
  EXPECT_EQ(r.Error, existing + ": a file of that name exists already");
  EXPECT_EQ(ReadAll(existing), "mine");
}

TEST_F(SaveArticleTest, AnExistingFileInTheProgramFolderIsNoReasonToTryTheWorkingFolder) {
  const std::string existing = dir.Write("prog/notes.txt", "mine");
  const std::string work = dir.Dir() + "work/";
  std::filesystem::create_directory(work);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(work);
  const SaveResult r = SaveArticleAs(source, "notes.txt");
  std::filesystem::current_path(before);
  EXPECT_FALSE(r.Saved);
  EXPECT_EQ(r.Error, existing + ": a file of that name exists already");
  EXPECT_FALSE(std::filesystem::exists(work + "notes.txt"));
}

TEST_F(SaveArticleTest, ARefusedNameSaysSo) {
  const SaveResult r = SaveArticleAs(source, "../x.txt");
  EXPECT_FALSE(r.Saved);
  EXPECT_NE(r.Error.find("cannot be a file name"), std::string::npos) << r.Error;
  EXPECT_FALSE(std::filesystem::exists(dir.File("x.txt")));
}

#ifndef _WIN32
// Permission bits are POSIX.
TEST_F(SaveArticleTest, AProgramDirectoryTheReaderCannotWriteSendsTheSaveToTheWorkingDirectory) {
  RUN_UNPRIVILEGED();
  ASSERT_EQ(chmod(ProgramDir.c_str(), 0555), 0);
  const std::string work = dir.Dir() + "work/";
  std::filesystem::create_directory(work);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(work);
  const SaveResult r = SaveArticleAs(source, "out.txt");
  std::filesystem::current_path(before);
  EXPECT_TRUE(r.Saved) << r.Error;
  EXPECT_EQ(r.Path, work + "out.txt");
  EXPECT_TRUE(std::filesystem::exists(work + "out.txt"));
  EXPECT_FALSE(std::filesystem::exists(ProgramDir + "out.txt"));
}

TEST_F(SaveArticleTest, NowhereToWriteSaysWhereAndWhy) {
  RUN_UNPRIVILEGED();
  ASSERT_EQ(chmod(ProgramDir.c_str(), 0555), 0);
  const std::string work = dir.Dir() + "ro/";
  std::filesystem::create_directory(work);
  ASSERT_EQ(chmod(work.c_str(), 0555), 0);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(work);
  const SaveResult r = SaveArticleAs(source, "out.txt");
  std::filesystem::current_path(before);
  EXPECT_FALSE(r.Saved);
  EXPECT_EQ(r.Error, work + "out.txt: Permission denied");
}
#endif

TEST(SaveNameTextTest, Utf8AndCodePage437BothWays) {
  EXPECT_EQ(Cp437ToUtf8("caf\x82 \xdb"), "caf\xc3\xa9 \xe2\x96\x88");
  EXPECT_EQ(Utf8ToCp437("caf\xc3\xa9 \xe2\x96\x88"), "caf\x82 \xdb");
  // What code page 437 has no glyph for, broken bytes and controls show as '?'.
  EXPECT_EQ(Utf8ToCp437("\xe2\x82\xac|\xff|\x01|\xc3"), "?|?|?|?");
}

}  // namespace
