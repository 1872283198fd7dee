// The run's private folder: where it is made, who can enter it, and that it
// goes with its files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/platform_files.h"
#include "app/temp_files.h"
#include "tests/ui/screen_test_fixture.h"

using namespace vora;

namespace {

#ifdef _WIN32
// Windows: the run's folder goes into the reader's temporary folder, which %TMP%
// names first. Sets it for the life of the object.
class TempVar {
 public:
  explicit TempVar(const std::string& value) {
    char old[MAX_PATH + 1] = {};
    const DWORD n = GetEnvironmentVariableA("TMP", old, sizeof old);
    if (n > 0 && n < sizeof old) old_ = old;
    SetEnvironmentVariableA("TMP", value.c_str());
  }
  ~TempVar() { SetEnvironmentVariableA("TMP", old_.empty() ? nullptr : old_.c_str()); }
  TempVar(const TempVar&) = delete;
  TempVar& operator=(const TempVar&) = delete;

 private:
  std::string old_;
};

TEST(RunFolderTest, MadeInTheTemporaryFolderTwoRunsGetTwoFolders) {
  TempDir dir;
  TempVar tmp(dir.Dir());
  std::string error;
  const std::string first = MakeRunFolder(error);
  ASSERT_FALSE(first.empty()) << error;
  const std::string second = MakeRunFolder(error);  // the second run's registration wins
  EXPECT_NE(first, second);
  EXPECT_EQ(std::filesystem::path(first).parent_path().parent_path(),
            std::filesystem::path(dir.Dir()).parent_path());
  EXPECT_EQ(first.back(), '\\');
  RemoveTemporaryFilesNow();
  EXPECT_FALSE(std::filesystem::exists(second));
  rmdir(first.c_str());
}

TEST(RunFolderTest, RemovingTakesTheFilesAndThenTheFolder) {
  TempDir dir;
  TempVar tmp(dir.Dir());
  std::string error;
  const std::string folder = MakeRunFolder(error);
  ASSERT_FALSE(folder.empty()) << error;
  for (const char* name : {"menu1.ans", "news.txt", "bassmod.dll"}) {
    std::ofstream(folder + name) << name;
    RegisterTemporaryFile(folder + name);
  }
  RemoveTemporaryFilesNow();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(RunFolderTest, AFolderThatCannotBeMadeIsNamedWithTheReason) {
  TempVar tmp("C:\\nonexistent-vora\\tmp\\");
  std::string error;
  EXPECT_EQ(MakeRunFolder(error), "");
  EXPECT_EQ(
      error.rfind("cannot make a folder for this run's files in C:\\nonexistent-vora\\tmp\\: ", 0),
      0u)
      << error;
}
#else
// Sets or unsets one environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvVar() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string Parent(const std::string& folder) {
  return std::filesystem::path(folder).parent_path().parent_path().string() + "/";
}

struct BaseCase {
  const char* Name;
  // Prepares the runtime folder (its path given) and says which base wins.
  bool (*Prepare)(const std::string& runtime);  // true: the runtime folder is used
};

class RunFolderBaseTest : public ::testing::TestWithParam<BaseCase> {};

TEST_P(RunFolderBaseTest, RuntimeFolderOnlyWhenItIsOurs) {
  TempDir dir;
  const std::string runtime = dir.Dir() + "runtime/";
  const std::string tmp = dir.Dir() + "tmp/";
  std::filesystem::create_directory(tmp);
  const bool runtimeWins = GetParam().Prepare(runtime);
  EnvVar xdg("XDG_RUNTIME_DIR", runtime.substr(0, runtime.size() - 1));
  EnvVar tmpdir("TMPDIR", tmp);
  std::string error;
  const std::string folder = MakeRunFolder(error);
  ASSERT_FALSE(folder.empty()) << error;
  EXPECT_EQ(Parent(folder), runtimeWins ? runtime : tmp);
  EXPECT_EQ(folder.back(), '/');
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  RemoveTemporaryFilesNow();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

INSTANTIATE_TEST_SUITE_P(
    Bases, RunFolderBaseTest,
    ::testing::Values(BaseCase{"ours",
                               [](const std::string& r) { return mkdir(r.c_str(), 0700) == 0; }},
                      BaseCase{"missing", [](const std::string&) { return false; }},
                      BaseCase{"open_to_everyone",
                               [](const std::string& r) {
                                 mkdir(r.c_str(), 0700);
                                 chmod(r.c_str(), 0777);
                                 return false;
                               }},
                      BaseCase{"a_link",
                               [](const std::string& r) {
                                 const std::string target = r.substr(0, r.size() - 1) + "-real";
                                 mkdir(target.c_str(), 0700);
                                 symlink(target.c_str(), r.substr(0, r.size() - 1).c_str());
                                 return false;
                               }},
                      BaseCase{"a_file",
                               [](const std::string& r) {
                                 std::ofstream(r.substr(0, r.size() - 1)) << "x";
                                 return false;
                               }}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(RunFolderTest, TwoRunsGetTwoFolders) {
  TempDir dir;
  EnvVar xdg("XDG_RUNTIME_DIR", dir.Dir());
  std::string error;
  const std::string first = MakeRunFolder(error);
  const std::string second = MakeRunFolder(error);  // the second run's registration wins
  EXPECT_NE(first, second);
  RemoveTemporaryFilesNow();
  EXPECT_FALSE(std::filesystem::exists(second));
  rmdir(first.c_str());
}

TEST(RunFolderTest, RemovingTakesTheFilesAndThenTheFolder) {
  TempDir dir;
  EnvVar xdg("XDG_RUNTIME_DIR", dir.Dir());
  std::string error;
  const std::string folder = MakeRunFolder(error);
  ASSERT_FALSE(folder.empty()) << error;
  for (const char* name : {"menu1.ans", "news.txt", "bassmod.so"}) {
    std::ofstream(folder + name) << name;
    RegisterTemporaryFile(folder + name);
  }
  RemoveTemporaryFilesNow();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// The folder is held, not named: one put in its place under the same name
// (here of the same owner; any owner alike) neither receives the run's files
// nor loses its own, and is not removed at the end; the held folder is
// reached through its handle by its other name.
TEST(RunFolderTest, AFolderSwappedInNeitherReceivesNorLosesFiles) {
  TempDir dir;
  EnvVar xdg("XDG_RUNTIME_DIR", dir.Dir());
  std::string error;
  const std::string folder = MakeRunFolder(error, "node7");
  ASSERT_FALSE(folder.empty()) << error;
  EXPECT_EQ(std::filesystem::path(folder).parent_path().filename().string().rfind("vora-node7-", 0),
            0u)
      << folder;
  const std::string real = folder.substr(0, folder.size() - 1);
  const std::string moved = dir.Dir() + "/moved";
  ASSERT_EQ(rename(real.c_str(), moved.c_str()), 0);
  ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
  std::ofstream(real + "/theirs") << "theirs";

  const uint8_t data[] = {'o', 'u', 'r', 's'};
  EXPECT_EQ(WriteFileReplacing(folder + "menu1.ans", data, sizeof data), "");
  EXPECT_TRUE(IsExistingFile(folder + "menu1.ans"));
  EXPECT_FALSE(std::filesystem::exists(real + "/menu1.ans"));
  EXPECT_TRUE(std::filesystem::exists(moved + "/menu1.ans"));
  // What the program reads goes through the handle too.
  const std::string held = RunFolderViaHandle();
  ASSERT_FALSE(held.empty());
  std::ifstream in(held + "menu1.ans");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "ours");
  // Messages name the folder by its own path.
  EXPECT_EQ(ShownPath(held + "menu1.ans"), folder + "menu1.ans");
  EXPECT_EQ(ShownPath("/elsewhere/x"), "/elsewhere/x");
  // Removing a file of the run and then everything leaves the other folder whole.
  RemoveFile(folder + "theirs");
  EXPECT_TRUE(std::filesystem::exists(real + "/theirs"));
  RemoveTemporaryFilesNow();
  EXPECT_TRUE(std::filesystem::exists(real + "/theirs"));
  EXPECT_FALSE(std::filesystem::exists(moved + "/menu1.ans"));
  std::filesystem::remove_all(real);
  rmdir(moved.c_str());
}

TEST(RunFolderTest, AFolderThatCannotBeMadeIsNamedWithTheReason) {
  EnvVar xdg("XDG_RUNTIME_DIR", std::nullopt);
  EnvVar tmpdir("TMPDIR", "/nonexistent-vora/tmp/");
  std::string error;
  EXPECT_EQ(MakeRunFolder(error), "");
  EXPECT_EQ(error,
            "cannot make a folder for this run's files in /nonexistent-vora/tmp: No such file or "
            "directory");
}
#endif

}  // namespace
