// The command line: the switches, their values and their errors, and the
// defaults that depend on where the magazine runs.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vora;

namespace {

struct Case {
  const char* Name;
  std::vector<std::string> Args;
  bool Ascii, Silent, Music, Help, Door;
  std::string DoorPath;
  int Idle;  // the limit in effect (IdleMinutesFor)
  Charset Output;
  std::string ErrorPart;  // empty: no error
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.Name;
}

class Switches : public ::testing::TestWithParam<Case> {};

TEST_P(Switches, Read) {
  const Case& c = GetParam();
  const CommandLine cl = ReadCommandLine(c.Args);
  if (!c.ErrorPart.empty()) {
    EXPECT_NE(cl.Error.find(c.ErrorPart), std::string::npos) << cl.Error;
    return;
  }
  EXPECT_EQ(cl.Error, "");
  EXPECT_EQ(cl.Ascii, c.Ascii);
  EXPECT_EQ(cl.Silent, c.Silent);
  EXPECT_EQ(cl.Music, c.Music);
  EXPECT_EQ(cl.Help, c.Help);
  EXPECT_EQ(cl.Door, c.Door);
  EXPECT_EQ(cl.DoorPath, c.DoorPath);
  EXPECT_EQ(IdleMinutesFor(cl), c.Idle);
  EXPECT_EQ(cl.Output, c.Output);
}

using S = std::vector<std::string>;
constexpr Charset D = Charset::Detect;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Switches,
    ::testing::Values(
        //    name                      args                                 asc    sil    mus    help   door   path          idle cs
        Case{"Nothing",                 S{},                                 false, false, false, false, false, "",           0,  D,              ""},
        Case{"AsciiAnyCase",            S{"--ASCII"},                        true,  false, false, false, false, "",           0,  D,              ""},
        Case{"SilentAnyCase",           S{"--Silent"},                       false, true,  false, false, false, "",           0,  D,              ""},
        Case{"UnknownIgnored",          S{"-x", "--asciix", "--ascii=1"},    false, false, false, false, false, "",           0,  D,              ""},
        Case{"HelpStopsReading",        S{"--ascii", "HELP", "--door"},      true,  false, false, true,  false, "",           0,  D,              ""},
        Case{"DoorWithPath",            S{"--door", "/bbs/node3/DOOR32.SYS"}, false, false, false, false, true, "/bbs/node3/DOOR32.SYS", 10, D,  ""},
        Case{"DoorPathKeepsCase",       S{"--DOOR=/BBS/Door32.Sys"},         false, false, false, false, true,  "/BBS/Door32.Sys", 10, D,        ""},
        Case{"DoorOnStandardStreams",   S{"--door", "-"},                    false, false, false, false, true,  "-",          10, D,              ""},
        Case{"DoorIdleGiven",           S{"--door", "-", "--idle", "3"},     false, false, false, false, true,  "-",          3,  D,              ""},
        Case{"DoorIdleNever",           S{"--idle=0", "--door", "-"},        false, false, false, false, true,  "-",          0,  D,              ""},
        Case{"IdleOutsideADoor",        S{"--idle", "15"},                   false, false, false, false, false, "",           15, D,              ""},
        Case{"Cp437",                   S{"--cp437"},                        false, false, false, false, false, "",           0,  Charset::Cp437, ""},
        Case{"LastCharsetWins",         S{"--cp437", "--UTF8"},              false, false, false, false, false, "",           0,  Charset::Utf8,  ""},
        Case{"Music",                   S{"--music"},                        false, false, true,  false, false, "",           0,  D,              ""},
        Case{"DoorWithoutPath",         S{"--door"},                         false, false, false, false, false, "",           0,  D,              "--door needs"},
        Case{"DoorEmptyPath",           S{"--door="},                        false, false, false, false, false, "",           0,  D,              "--door needs"},
        Case{"IdleWithoutValue",        S{"--idle"},                         false, false, false, false, false, "",           0,  D,              "--idle needs"},
        Case{"IdleNotANumber",          S{"--idle", "ten"},                  false, false, false, false, false, "",           0,  D,              "--idle takes"},
        Case{"IdleNegative",            S{"--idle=-1"},                      false, false, false, false, false, "",           0,  D,              "--idle takes"},
        Case{"IdleTooLong",             S{"--idle", "99999"},                false, false, false, false, false, "",           0,  D,              "--idle takes"}),
    [](const auto& row) { return std::string(row.param.Name); });
// clang-format on

TEST(StartsSilent, DoorsAndSshSessionsUnlessMusicIsAskedFor) {
  struct Row {
    std::vector<std::string> Args;
    bool Ssh;
    bool Silent;
  };
  const Row rows[] = {
      {{}, false, false},
      {{}, true, true},
      {{"--music"}, true, false},
      {{"--door", "-"}, false, true},
      {{"--door", "-", "--music"}, false, false},
      {{"--silent", "--music"}, false, true},  // --silent wins
      {{"--silent"}, false, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(StartsSilent(ReadCommandLine(r.Args), r.Ssh), r.Silent)
        << ::testing::PrintToString(r.Args) << " ssh " << r.Ssh;
  }
}

TEST(Usage, MoreLinesFitTheScreenAndEndEmpty) {
  for (const char* line : kMoreUsageLines) EXPECT_LE(std::string(line).size(), 79u) << line;
  EXPECT_STREQ(kMoreUsageLines[7], "");
}

}  // namespace

namespace {

TEST(Version, AnywhereOnTheLineEvenAfterHelpOrAsAValue) {
  EXPECT_TRUE(ReadCommandLine({"--VERSION"}).Version);
  EXPECT_TRUE(ReadCommandLine({"--help", "--version"}).Version);
  EXPECT_TRUE(ReadCommandLine({"--door", "--version"}).Version);
  EXPECT_FALSE(ReadCommandLine({"--versions", "-v"}).Version);
}

}  // namespace
