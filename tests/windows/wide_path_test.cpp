// The one conversion every Windows path goes through: UTF-8 in the program,
// UTF-16 at the system's wide-character calls; and the calls by name with it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "base/fd_io.h"
#include "base/wide_path.h"

using namespace vora;

namespace {

TEST(WidePath, RoundTripsNamesOutsideEveryAnsiCodePage) {
  for (const std::string& name : {std::string("caf\xc3\xa9.txt"), std::string("\xce\xa9mega.txt"),
                                  std::string("\xc5\x81\xc3\xb3"
                                              "d\xc5\xba_\xe3\x83\xa6\xe3\x83\xbc"
                                              "\xe3\x82\xb6\xe3\x83\xbc"),
                                  std::string("\xf0\x9f\x8e\xb5 beyond the BMP")}) {
    EXPECT_EQ(WideToUtf8(Utf8ToWide(name)), name);
  }
  EXPECT_EQ(Utf8ToWide("caf\xc3\xa9"), L"caf\u00e9");
  EXPECT_EQ(Utf8ToWide("\xf0\x9f\x8e\xb5").size(), 2u);  // a surrogate pair
}

TEST(WidePath, IntoABufferRefusesWhatDoesNotFit) {
  wchar_t buffer[8];
  EXPECT_TRUE(Utf8ToWideInto("abc", buffer, 8));
  EXPECT_EQ(std::wstring(buffer), L"abc");
  EXPECT_TRUE(Utf8ToWideInto("", buffer, 8));
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_FALSE(Utf8ToWideInto("abcdefgh", buffer, 8));  // no room for the terminator
  EXPECT_FALSE(Utf8ToWideInto("a", buffer, 0));
}

// Opening, testing and removing by a UTF-8 name reach the file of exactly that
// name, and a missing one says so in errno.
TEST(WidePath, TheCallsByNameTakeUtf8) {
  std::wstring base(MAX_PATH + 1, L'\0');
  base.resize(GetTempPathW(static_cast<DWORD>(base.size()), base.data()));
  const std::wstring folder = base + L"vora-wide-\u0141\u00f3d\u017a";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::string dir = WideToUtf8(folder) + "\\";
  const std::string file = dir + "\xce\xa9mega.txt";

  const int fd = OpenRetrying(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenRaw, 0644);
  ASSERT_GE(fd, 0) << errno;
  ASSERT_TRUE(WriteAll(fd, "x", 1));
  close(fd);
  EXPECT_TRUE(std::filesystem::exists(folder + L"\\\u03a9mega.txt"));
  EXPECT_TRUE(IsFileNotFolder(file.c_str()));
  EXPECT_FALSE(IsFileNotFolder(dir.c_str()));
  EXPECT_LT(OpenRetrying(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenRaw, 0644), 0);
  EXPECT_EQ(errno, EEXIST);

  EXPECT_EQ(RemovePath(file.c_str()), 0);
  EXPECT_FALSE(IsFileNotFolder(file.c_str()));
  EXPECT_EQ(RemovePath(file.c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(RemoveFolderPath(WideToUtf8(folder).c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
