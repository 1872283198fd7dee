// The DOOR32.SYS reader: well-formed files of the usual writers, and every way
// a drop file can be wrong, each refused with the line it is wrong on.
#include "app/door32.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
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

// A caller's connection is a connected stream socket (telnet) or a terminal
// line (serial); a listening socket, a datagram socket, a pipe or a file
// carries no caller and is refused at once, naming what it is.
TEST(Door32Handle, OnlyACallersConnection) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int listening = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listening, 1), 0);
  const int udp = socket(AF_INET, SOCK_DGRAM, 0);
  const int unconnected = socket(AF_INET, SOCK_STREAM, 0);
  const int pty = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(pty, 0);
  ASSERT_EQ(grantpt(pty), 0);
  ASSERT_EQ(unlockpt(pty), 0);
  const int line = open(ptsname(pty), O_RDWR | O_NOCTTY);
  ASSERT_GE(line, 0);
  const int closed = dup(pair[1]);
  close(closed);

  struct Case {
    DoorComm Comm;
    int Fd;
    const char* Why;  // nullptr: usable
  } cases[] = {
      {DoorComm::Telnet, pair[0], nullptr},
      {DoorComm::Serial, line, nullptr},
      {DoorComm::Telnet, listening, "is a listening socket"},
      {DoorComm::Telnet, udp, "not a stream socket"},
      {DoorComm::Telnet, unconnected, "no caller connected"},
      {DoorComm::Telnet, pipefd[0], "is a pipe, not a socket"},
      {DoorComm::Telnet, line, "is not a socket"},
      {DoorComm::Serial, pipefd[0], "is not a serial line"},
      {DoorComm::Serial, fileno(file), "is a file"},
      {DoorComm::Telnet, closed, "is not open"},
  };
  for (const Case& c : cases) {
    std::string why;
    const bool usable = DoorHandleUsable(c.Comm, c.Fd, why);
    EXPECT_EQ(usable, c.Why == nullptr) << c.Fd << " " << why;
    if (c.Why != nullptr) {
      EXPECT_NE(why.find(c.Why), std::string::npos) << why;
      EXPECT_EQ(why.rfind("handle " + std::to_string(c.Fd) + " ", 0), 0u) << why;
    }
  }
  for (int fd : {pair[0], pair[1], pipefd[0], pipefd[1], listening, udp, unconnected, pty, line}) {
    close(fd);
  }
  std::fclose(file);
}

// --- DOOR.SYS and DORINFO1.DEF ---

std::vector<std::string> DoorSysLines() {
  std::vector<std::string> l(52, "");
  l[0] = "COM1:";
  l[1] = "38400";
  l[2] = "8";
  l[3] = "4";
  l[4] = "19200";
  for (int i = 5; i < 9; ++i) l[i] = "Y";
  l[9] = "Ada Lovelace";
  l[10] = "London";
  l[13] = "";
  l[14] = "110";
  l[15] = "3";
  l[16] = "01/02/27";
  l[17] = "1800";
  l[18] = "30";
  l[19] = "GR";
  l[20] = "24";
  l[21] = "Y";
  l[25] = "17";
  l[35] = "ada";
  for (std::size_t i = 36; i < 52; ++i) {
    if (l[i].empty()) l[i] = "0";
  }
  return l;
}

std::vector<std::string> DorInfoLines() {
  return {"Lantern BBS", "Grace", "Hopper",   "COM2",   "115200 BAUD,N,8,1",
          "0",           "Ada",   "Lovelace", "London", "1",
          "20",          "45",    "-1"};
}

std::vector<std::string> Changed(std::vector<std::string> lines, std::size_t i, std::string v) {
  lines[i] = std::move(v);
  return lines;
}

TEST(DoorSys, ReadsTheFieldsUsed) {
  const DoorFileResult r = ParseDoorSys(Drop(DoorSysLines()));
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Info.Kind, DropKind::DoorSys);
  EXPECT_EQ(r.Info.Comm, DoorComm::Serial);
  EXPECT_TRUE(r.Info.OnStandardStreams);
  EXPECT_EQ(r.Info.Baud, 38400);
  EXPECT_EQ(r.Info.Node, 4);
  EXPECT_EQ(r.Info.RealName, "Ada Lovelace");
  EXPECT_EQ(r.Info.Alias, "ada");
  EXPECT_EQ(r.Info.Security, 110);
  EXPECT_EQ(r.Info.MinutesLeft, 30);
  EXPECT_EQ(r.Info.Emulation, DoorEmulation::Ansi);
  EXPECT_EQ(r.Info.UserRecord, 17);

  const DoorFileResult local =
      ParseDoorSys(Drop(Changed(Changed(DoorSysLines(), 0, "com0:"), 19, "ng"), "\n"));
  ASSERT_TRUE(local.Ok) << local.Error;
  EXPECT_EQ(local.Info.Comm, DoorComm::Local);
  EXPECT_TRUE(local.Info.WantsAscii());
  // Without an alias the caller goes by the full name.
  EXPECT_EQ(ParseDoorSys(Drop(Changed(DoorSysLines(), 35, ""))).Info.Alias, "Ada Lovelace");
}

TEST(DorInfo, ReadsTheFieldsUsed) {
  const DoorFileResult r = ParseDorInfo(Drop(DorInfoLines()));
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Info.Kind, DropKind::DorInfo);
  EXPECT_EQ(r.Info.BbsName, "Lantern BBS");
  EXPECT_EQ(r.Info.Comm, DoorComm::Serial);
  EXPECT_TRUE(r.Info.OnStandardStreams);
  EXPECT_EQ(r.Info.Baud, 115200);
  EXPECT_EQ(r.Info.Alias, "Ada Lovelace");
  EXPECT_EQ(r.Info.Emulation, DoorEmulation::Ansi);
  EXPECT_EQ(r.Info.Security, 20);
  EXPECT_EQ(r.Info.MinutesLeft, 45);
  // A one-word alias on line 7, line 8 empty; graphics 0 is plain ASCII.
  const DoorFileResult plain = ParseDorInfo(Drop(Changed(Changed(DorInfoLines(), 7, ""), 9, "0")));
  ASSERT_TRUE(plain.Ok) << plain.Error;
  EXPECT_EQ(plain.Info.Alias, "Ada");
  EXPECT_TRUE(plain.Info.WantsAscii());
}

struct DropBad {
  const char* Name;
  DropKind Kind;
  std::string Text;
  std::string Error;
};

std::ostream& operator<<(std::ostream& os, const DropBad& c) {
  return os << c.Name;
}

class DropFilesBad : public ::testing::TestWithParam<DropBad> {};

TEST_P(DropFilesBad, IsRefusedNamingTheLine) {
  const DropBad& c = GetParam();
  const DoorFileResult r =
      c.Kind == DropKind::DoorSys ? ParseDoorSys(c.Text) : ParseDorInfo(c.Text);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error.rfind(c.Error, 0), 0u) << r.Error;
}

std::vector<std::string> Take(std::vector<std::string> l, std::size_t n) {
  l.resize(n);
  return l;
}

INSTANTIATE_TEST_SUITE_P(
    Drop, DropFilesBad,
    ::testing::Values(DropBad{"DoorSysShort", DropKind::DoorSys, Drop(Take(DoorSysLines(), 31)),
                              "has 31 lines, a DOOR.SYS has 52"},
                      DropBad{"DoorSysPort", DropKind::DoorSys,
                              Drop(Changed(DoorSysLines(), 0, "COM1")), "line 1 (comm port)"},
                      DropBad{"DoorSysBaud", DropKind::DoorSys,
                              Drop(Changed(DoorSysLines(), 1, "fast")), "line 2 (baud rate)"},
                      DropBad{"DoorSysNode", DropKind::DoorSys,
                              Drop(Changed(DoorSysLines(), 3, "-1")), "line 4 (node)"},
                      DropBad{"DoorSysMinutes", DropKind::DoorSys,
                              Drop(Changed(DoorSysLines(), 18, "1h")), "line 19 (minutes left)"},
                      DropBad{"DoorSysGraphics", DropKind::DoorSys,
                              Drop(Changed(DoorSysLines(), 19, "YES")), "line 20 (graphics)"},
                      DropBad{"DoorSysRecord", DropKind::DoorSys,
                              Drop(Changed(DoorSysLines(), 25, "x")), "line 26 (user record)"},
                      DropBad{"DoorSysControl", DropKind::DoorSys,
                              Drop(Changed(DoorSysLines(), 35, "a\x1b[2Jb")), "line 36 (text)"},
                      DropBad{"DorInfoShort", DropKind::DorInfo, Drop(Take(DorInfoLines(), 12)),
                              "has 12 lines, a DORINFO1.DEF has 13"},
                      DropBad{"DorInfoPort", DropKind::DorInfo,
                              Drop(Changed(DorInfoLines(), 3, "LPT1")), "line 4 (comm port)"},
                      DropBad{"DorInfoBaud", DropKind::DorInfo,
                              Drop(Changed(DorInfoLines(), 4, "BAUD")), "line 5 (baud rate)"},
                      DropBad{"DorInfoGraphics", DropKind::DorInfo,
                              Drop(Changed(DorInfoLines(), 9, "3")), "line 10 (graphics)"},
                      DropBad{"DorInfoMinutes", DropKind::DorInfo,
                              Drop(Changed(DorInfoLines(), 11, "")), "line 12 (minutes left)"},
                      DropBad{"DorInfoLast", DropKind::DorInfo,
                              Drop(Changed(DorInfoLines(), 12, "7")), "line 13 (last)"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(DropKind, ByNameElseByContents) {
  struct Case {
    const char* Path;
    std::string Text;
    bool Known;
    DropKind Kind;
  } cases[] = {
      {"/bbs/node1/DOOR32.SYS", "", true, DropKind::Door32},
      {"/bbs/node1/door.sys", Drop(kTelnet), true, DropKind::DoorSys},  // the name wins
      {"/bbs/node1/DORINFO3.DEF", "", true, DropKind::DorInfo},
      {"/tmp/drop.txt", Drop(DoorSysLines()), true, DropKind::DoorSys},
      {"/tmp/drop.txt", Drop(DorInfoLines()), true, DropKind::DorInfo},
      {"/tmp/drop.txt", Drop(kTelnet), true, DropKind::Door32},
      {"/tmp/drop.txt", "hello\r\nworld\r\n", false, DropKind::Door32},
  };
  for (const Case& c : cases) {
    DropKind kind = DropKind::Door32;
    EXPECT_EQ(DropKindOf(c.Path, c.Text, kind), c.Known) << c.Path;
    if (c.Known) {
      EXPECT_EQ(kind, c.Kind) << c.Path;
    }
  }
}

TEST_F(Door32File, ReadDropFileChoosesTheReader) {
  const std::string path = dir_ + "/DOOR.SYS";
  std::ofstream(path, std::ios::binary) << Drop(DoorSysLines());
  const DoorFileResult r = ReadDropFile(path);
  std::remove(path.c_str());
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Info.Kind, DropKind::DoorSys);
  const DoorFileResult unknown = ReadDropFile(Write("hello\r\n"));
  EXPECT_FALSE(unknown.Ok);  // named DOOR32.SYS: read as one, and refused as one
  EXPECT_NE(unknown.Error.find("has 1 lines"), std::string::npos) << unknown.Error;
}

}  // namespace
