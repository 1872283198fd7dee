// The DOOR32.SYS reader: well-formed files of the usual writers, and every way
// a drop file can be wrong, each refused with the line it is wrong on.
#include "app/door32.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace vora;

namespace {

// The eleven lines of a drop file, joined with line ends of the caller's choice.
std::string Drop(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + eol;
  return s;
}

const std::vector<std::string> kTelnet = {
    "2", "7", "115200", "Lantern BBS v1.0", "42", "Ada Lovelace", "ada", "20", "53", "1", "3"};

TEST(Door32, ReadsEveryField) {
  const DoorFileResult r = ParseDoor32(Drop(kTelnet));
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Info.Comm, DoorComm::Telnet);
  EXPECT_EQ(r.Info.Handle, 7);
  EXPECT_EQ(r.Info.Baud, 115200);
  EXPECT_EQ(r.Info.BbsName, "Lantern BBS v1.0");
  EXPECT_EQ(r.Info.UserRecord, 42);
  EXPECT_EQ(r.Info.RealName, "Ada Lovelace");
  EXPECT_EQ(r.Info.Alias, "ada");
  EXPECT_EQ(r.Info.Security, 20);
  EXPECT_EQ(r.Info.MinutesLeft, 53);
  EXPECT_EQ(r.Info.Emulation, DoorEmulation::Ansi);
  EXPECT_EQ(r.Info.Node, 3);
  EXPECT_FALSE(r.Info.WantsAscii());
}

struct GoodCase {
  const char* Name;
  std::string Text;
  DoorComm Comm;
  DoorEmulation Emulation;
  long Minutes;
  std::string Alias;
};

std::ostream& operator<<(std::ostream& os, const GoodCase& c) {
  return os << c.Name;
}

class Door32Good : public ::testing::TestWithParam<GoodCase> {};

TEST_P(Door32Good, Reads) {
  const GoodCase& c = GetParam();
  const DoorFileResult r = ParseDoor32(c.Text);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Info.Comm, c.Comm);
  EXPECT_EQ(r.Info.Emulation, c.Emulation);
  EXPECT_EQ(r.Info.MinutesLeft, c.Minutes);
  EXPECT_EQ(r.Info.Alias, c.Alias);
}

std::vector<std::string> With(std::size_t line, const std::string& value) {
  std::vector<std::string> l = kTelnet;
  l[line] = value;
  return l;
}

INSTANTIATE_TEST_SUITE_P(
    Writers, Door32Good,
    ::testing::Values(
        GoodCase{"CrLf", Drop(kTelnet), DoorComm::Telnet, DoorEmulation::Ansi, 53, "ada"},
        GoodCase{"LfOnly", Drop(kTelnet, "\n"), DoorComm::Telnet, DoorEmulation::Ansi, 53, "ada"},
        GoodCase{"NoLastLineEnd", Drop(kTelnet).substr(0, Drop(kTelnet).size() - 2),
                 DoorComm::Telnet, DoorEmulation::Ansi, 53, "ada"},
        GoodCase{"LinesAfterTheEleventhIgnored", Drop(kTelnet) + "extra\r\n\x01junk\r\n",
                 DoorComm::Telnet, DoorEmulation::Ansi, 53, "ada"},
        GoodCase{"Local", Drop(With(0, "0")), DoorComm::Local, DoorEmulation::Ansi, 53, "ada"},
        GoodCase{"Serial", Drop(With(0, "1")), DoorComm::Serial, DoorEmulation::Ansi, 53, "ada"},
        GoodCase{"AsciiCaller", Drop(With(9, "0")), DoorComm::Telnet, DoorEmulation::Ascii, 53,
                 "ada"},
        GoodCase{"MaxGraphics", Drop(With(9, "4")), DoorComm::Telnet, DoorEmulation::MaxGraphics,
                 53, "ada"},
        GoodCase{"BlanksAroundNumbers", Drop(With(8, "  9 ")), DoorComm::Telnet,
                 DoorEmulation::Ansi, 9, "ada"},
        GoodCase{"NoTimeLeft", Drop(With(8, "0")), DoorComm::Telnet, DoorEmulation::Ansi, 0, "ada"},
        GoodCase{"Cp437Alias", Drop(With(6, "J\x94rg")), DoorComm::Telnet, DoorEmulation::Ansi, 53,
                 "J\x94rg"},
        GoodCase{"EmptyAlias", Drop(With(6, "")), DoorComm::Telnet, DoorEmulation::Ansi, 53, ""}),
    [](const auto& row) { return std::string(row.param.Name); });

struct BadCase {
  const char* Name;
  std::string Text;
  std::string ErrorStart;  // the error names the line
};

std::ostream& operator<<(std::ostream& os, const BadCase& c) {
  return os << c.Name;
}

class Door32Bad : public ::testing::TestWithParam<BadCase> {};

TEST_P(Door32Bad, IsRefusedNamingTheLine) {
  const BadCase& c = GetParam();
  const DoorFileResult r = ParseDoor32(c.Text);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error.rfind(c.ErrorStart, 0), 0u) << r.Error;
}

std::vector<std::string> First(std::size_t n) {
  return std::vector<std::string>(kTelnet.begin(), kTelnet.begin() + static_cast<long>(n));
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, Door32Bad,
    ::testing::Values(BadCase{"Empty", "", "has 0 lines"},
                      BadCase{"TenLines", Drop(First(10)), "has 10 lines"},
                      BadCase{"DoorSysInstead", "COM1:\r\n2400\r\n8\r\n", "has 3 lines"},
                      BadCase{"CommTypeThree", Drop(With(0, "3")), "line 1 (comm type)"},
                      BadCase{"CommTypeWord", Drop(With(0, "telnet")), "line 1 (comm type)"},
                      BadCase{"NegativeHandle", Drop(With(1, "-1")), "line 2 (comm handle)"},
                      BadCase{"HandleTooLarge", Drop(With(1, "99999999999")),
                              "line 2 (comm handle)"},
                      BadCase{"BaudEmpty", Drop(With(2, "")), "line 3 (baud rate)"},
                      BadCase{"EscapeInBbsName", Drop(With(3, "Evil\x1b[2J")), "line 4 (BBS name)"},
                      BadCase{"UserRecordHex", Drop(With(4, "0x10")), "line 5 (user record)"},
                      BadCase{"BellInRealName", Drop(With(5, "Ada\a")), "line 6 (real name)"},
                      BadCase{"EscapeInAlias", Drop(With(6, "\x1b]0;x\x07")), "line 7 (alias)"},
                      BadCase{"SecurityFraction", Drop(With(7, "1.5")), "line 8 (security)"},
                      BadCase{"TimeLeftNegative", Drop(With(8, "-5")), "line 9 (time left)"},
                      BadCase{"TimeLeftWithUnit", Drop(With(8, "53min")), "line 9 (time left)"},
                      BadCase{"EmulationFive", Drop(With(9, "5")), "line 10 (emulation)"},
                      BadCase{"NodeMissingValue", Drop(With(10, " ")), "line 11 (node)"}),
    [](const auto& row) { return std::string(row.param.Name); });

class Door32File : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vora-door32-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::remove((dir_ + "/DOOR32.SYS").c_str());
    rmdir(dir_.c_str());
  }
  std::string Write(const std::string& text) {
    const std::string path = dir_ + "/DOOR32.SYS";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir_;
};

TEST_F(Door32File, ReadsAFile) {
  const DoorFileResult r = ReadDoor32File(Write(Drop(kTelnet)));
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Info.Alias, "ada");
}

TEST_F(Door32File, MissingFileDirectoryAndOversizedFileAreRefused) {
  const DoorFileResult missing = ReadDoor32File(dir_ + "/nothing.sys");
  EXPECT_FALSE(missing.Ok);
  EXPECT_NE(missing.Error.find("cannot be read"), std::string::npos) << missing.Error;

  const DoorFileResult dir = ReadDoor32File(dir_);
  EXPECT_FALSE(dir.Ok);
  EXPECT_EQ(dir.Error, "is not a file");

  const DoorFileResult big = ReadDoor32File(Write(Drop(kTelnet) + std::string(70000, 'x')));
  EXPECT_FALSE(big.Ok);
  EXPECT_NE(big.Error.find("too large"), std::string::npos) << big.Error;
}

TEST(Door32Handle, OnlyAnOpenConnectionOfTheRightKind) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string why;

  EXPECT_TRUE(DoorHandleUsable(DoorComm::Telnet, sv[0], why)) << why;
  EXPECT_TRUE(DoorHandleUsable(DoorComm::Serial, pipefd[0], why)) << why;
  EXPECT_FALSE(DoorHandleUsable(DoorComm::Telnet, pipefd[0], why));
  EXPECT_NE(why.find("not a socket"), std::string::npos) << why;
  EXPECT_FALSE(DoorHandleUsable(DoorComm::Serial, fileno(file), why));
  EXPECT_NE(why.find("is a file"), std::string::npos) << why;

  const int closed = sv[1];
  close(sv[1]);
  EXPECT_FALSE(DoorHandleUsable(DoorComm::Telnet, closed, why));
  EXPECT_NE(why.find("not open"), std::string::npos) << why;

  close(sv[0]);
  close(pipefd[0]);
  close(pipefd[1]);
  std::fclose(file);
}

}  // namespace
