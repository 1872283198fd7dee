#include "viewer/document.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>

#ifndef _WIN32
#include "tests/support/unprivileged.h"
#endif
#include "tests/ui/screen_test_fixture.h"

using namespace vora;

namespace {

std::unique_ptr<TMsgBaseAnsi> NewDoc() {
  return std::make_unique<TMsgBaseAnsi>();
}

bool Feed(TMsgBaseAnsi& doc, const std::string& bytes) {
  return doc.ProcessBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The characters of a document line from a 1-based column.
std::string LineText(const TMsgBaseAnsi& doc, uint16_t line, uint8_t from, int len) {
  std::string s;
  for (int c = from; c < from + len; ++c) {
    s.push_back(static_cast<char>(doc.Cell(static_cast<uint8_t>(c), line).Char));
  }
  return s;
}

// The document never leaves its cells, whatever it was fed.
void ExpectInsideCells(const TMsgBaseAnsi& doc) {
  EXPECT_GE(doc.LineCount, 1);
  EXPECT_LE(doc.LineCount, MaxLines);
  EXPECT_GE(doc.CurLine, 1);
  EXPECT_LE(doc.CurLine, MaxLines);
  EXPECT_GE(doc.CurCol, 1);
  EXPECT_LE(doc.CurCol, DocWidth);
}

struct CountCase {
  const char* Name;
  std::string Bytes;
  uint16_t Lines;
};

class LineCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(LineCountTest, LinesThatCountAsContent) {
  auto doc = NewDoc();
  Feed(*doc, GetParam().Bytes);
  EXPECT_EQ(doc->LineCount, GetParam().Lines);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineCountTest,
    ::testing::Values(CountCase{"empty", "", 1}, CountCase{"two_lines", "ab\ncd\n", 2},
                      CountCase{"empty_line_between", "ab\n\ncd", 3},
                      CountCase{"line_end_at_the_end", "ab\r\n", 1},
                      CountCase{"cr_only_lines_stay_on_one", "ab\rcd\r", 1},
                      // The 80th character wraps, and the LF then moves once more.
                      CountCase{"exactly_80_then_crlf", std::string(80, 'x') + "\r\nz", 3},
                      CountCase{"exactly_80_then_crlf_at_end", std::string(80, 'x') + "\r\n", 2},
                      CountCase{"85_wraps", std::string(85, 'x'), 2},
                      CountCase{"line_end_inside_sequence", "\x1b[\n31mx", 2}),
    CaseName());

TEST(DocumentTest, EmptyDocumentIsCleared) {
  auto doc = NewDoc();
  EXPECT_EQ(doc->LineCount, 1);
  EXPECT_EQ(doc->CurLine, 1);
  EXPECT_EQ(doc->CurCol, 1);
  EXPECT_EQ(doc->Attr, 7);
  EXPECT_EQ(doc->SavedCol, 0);
  EXPECT_EQ(doc->SavedLine, 0);
  EXPECT_EQ(doc->Cell(1, 1), DocCell{});
  EXPECT_EQ(doc->Cell(80, 5000), DocCell{});
}

TEST(DocumentTest, ClearKeepsTheSavedPosition) {
  auto doc = NewDoc();
  Feed(*doc, "\n\nabc\x1b[s|0");
  doc->Clear();
  EXPECT_EQ(doc->SavedLine, 3);
  EXPECT_EQ(doc->SavedCol, 4);
  EXPECT_FALSE(doc->PipePending);
  EXPECT_EQ(doc->LineCount, 1);
  EXPECT_EQ(doc->Cell(1, 3), DocCell{});
}

// Clear wipes only the lines written since the last clear: every way of
// writing a cell must count, or a reused document shows an old article's cells.
TEST(DocumentTest, ClearWipesCellsHoweverTheyWereWritten) {
  const std::string kWrites[] = {
      "plain text\r\nsecond line",                      // runs of plain text
      std::string(81, 'x'),                             // a run that wraps
      "\x1b[20Bx",                                      // a cursor move, then a character
      "\x1b[255B\x1b[255B\x1b[30;70H\x1b[K",            // erased to the line end far down
      "|04\x1b[12;1H|15red\x0c",                        // after pipe codes
      std::string(4999, '\n') + std::string(200, 'z'),  // the full last line
  };
  auto doc = NewDoc();
  auto fresh = NewDoc();
  for (const std::string& bytes : kWrites) {
    Feed(*doc, bytes);
    doc->Clear();
    for (uint16_t line = 1; line <= MaxLines; ++line) {
      for (uint8_t col = 1; col <= DocWidth; ++col) {
        ASSERT_EQ(doc->Cell(col, line), DocCell{})
            << bytes.substr(0, 20) << " " << int(col) << "," << line;
      }
    }
  }
  // A cleared document loads as a new one does.
  const std::string article = "\x1b[5;3Hab|12cd\x1b[255Bef\r\ngh";
  Feed(*doc, article);
  Feed(*fresh, article);
  EXPECT_EQ(std::memcmp(doc->DocCells, fresh->DocCells, sizeof doc->DocCells), 0);
  EXPECT_EQ(doc->LineCount, fresh->LineCount);
}

TEST(DocumentTest, EightyCharactersWrapAndTheWrapIsNotAnExtraLine) {
  auto doc = NewDoc();
  Feed(*doc, std::string(80, 'x') + "\r\nz");
  EXPECT_EQ(doc->Cell(80, 1).Char, 'x');
  EXPECT_EQ(doc->Cell(1, 2), DocCell{});  // the empty line after it
  EXPECT_EQ(doc->Cell(1, 3).Char, 'z');
}

TEST(DocumentTest, LongLineContinuesOnTheNext) {
  auto doc = NewDoc();
  Feed(*doc, std::string(80, 'x') + "abcde");
  EXPECT_EQ(LineText(*doc, 2, 1, 5), "abcde");
  EXPECT_EQ(doc->CurLine, 2);
  EXPECT_EQ(doc->CurCol, 6);
}

// Where the cursor ends and what attribute is current after a sequence.
struct SequenceCase {
  const char* Name;
  std::string Bytes;
  uint16_t Line;
  uint8_t Col;
  uint8_t Attr;
};

class SequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceTest, CursorAndAttribute) {
  auto doc = NewDoc();
  Feed(*doc, GetParam().Bytes);
  EXPECT_EQ(doc->CurLine, GetParam().Line);
  EXPECT_EQ(doc->CurCol, GetParam().Col);
  EXPECT_EQ(doc->Attr, GetParam().Attr);
  EXPECT_EQ(doc->Escape, EscapeState::Text);
}

const std::string k77 = std::string(77, 'x');  // leaves the cursor in column 78
const std::string k299Lf = std::string(299, '\n');

INSTANTIATE_TEST_SUITE_P(
    Sequences, SequenceTest,
    ::testing::Values(
        SequenceCase{"forward_wraps", k77 + "\x1b[5C", 2, 3, 7},
        SequenceCase{"forward_far_stops_at_80", "\x1b[200C", 2, 80, 7},
        SequenceCase{"forward_within_line", "\x1b[C\x1b[3C", 1, 5, 7},
        SequenceCase{"forward_on_last_line", std::string(4999, '\n') + "\x1b[200C", 5000, 80, 7},
        SequenceCase{"up_stops_at_1", "\n\n\x1b[9A", 1, 1, 7},
        SequenceCase{"up_keeps_column", "\n\nabc\x1b[A", 2, 4, 7},
        SequenceCase{"down_mod_256", "\x1b[258B", 3, 1, 7},
        SequenceCase{"down_256_is_1", "\x1b[256B", 2, 1, 7},
        SequenceCase{"down_stops_at_5000", std::string(4999, '\n') + "\x1b[5B", 5000, 1, 7},
        SequenceCase{"back_stops_at_1", "abc\x1b[9D", 1, 1, 7},
        SequenceCase{"position", "\x1b[5;10H", 5, 10, 7},
        SequenceCase{"position_f", "\x1b[5;10f", 5, 10, 7},
        SequenceCase{"position_home", "abc\n\x1b[H", 1, 1, 7},
        SequenceCase{"position_zero", "abc\n\x1b[0;0H", 1, 1, 7},
        SequenceCase{"position_mod_256", "\x1b[300;90H", 44, 80, 7},
        SequenceCase{"save_restore_300_lines",
                     k299Lf + "abcd\x1b[s" + std::string(100, '\n') + "x\x1b[u", 300, 5, 7},
        SequenceCase{"restore_before_save", "\n\nabc\x1b[u", 1, 1, 7},
        SequenceCase{"tab", "\tx", 1, 10, 7},
        SequenceCase{"tab_stops_at_80", std::string(74, 'x') + "\t", 1, 80, 7},
        SequenceCase{"sgr_empty", "\x1b[31m\x1b[m", 1, 1, 7},
        SequenceCase{"sgr_zero", "\x1b[31m\x1b[0m", 1, 1, 7},
        SequenceCase{"sgr_above_47_ignored", "\x1b[31m\x1b[286m", 1, 1, 4},
        SequenceCase{"sgr_bright", "\x1b[1m", 1, 1, 0x0F},
        SequenceCase{"sgr_empty_last_not_applied", "\x1b[31m\x1b[1;m", 1, 1, 0x0C},
        SequenceCase{"sgr_empty_first_is_zero", "\x1b[31m\x1b[;1m", 1, 1, 0x0F},
        SequenceCase{"sgr_blink_cleared_by_background", "\x1b[5;40m", 1, 1, 0x07},
        SequenceCase{"sgr_blink", "\x1b[5m", 1, 1, 0x87},
        SequenceCase{"sgr_reverse", "\x1b[44;33;1m\x1b[7m", 1, 1, 0x61},
        SequenceCase{"sgr_foreground_keeps_bright", "\x1b[1;34m", 1, 1, 0x09},
        SequenceCase{"sgr_question_mark", "\x1b[?31m", 1, 1, 4},
        SequenceCase{"pipe_foreground", "|04", 1, 1, 0x04},
        SequenceCase{"pipe_background", "|20", 1, 1, 0x47},
        SequenceCase{"pipe_zero_is_a_colour", "|00", 1, 1, 0x00},
        SequenceCase{"pipe_blink_cleared", "\x1b[5m|12", 1, 1, 0x0C},
        SequenceCase{"clear_and_form_feed_ignored", "ab\x0c\x1b[2J\x1b[J", 1, 3, 7},
        SequenceCase{"h_ignored", "\x1b[?7h", 1, 1, 7},
        SequenceCase{"unknown_final_dropped", "\x1b[5G\x1b[3E", 1, 1, 7},
        SequenceCase{"esc_without_bracket_drops_next", "\x1b(", 1, 1, 7},
        SequenceCase{"line_end_inside_sequence", "\x1b[\n31m", 2, 1, 4}),
    CaseName());

// What a line holds after the bytes.
struct CellsCase {
  const char* Name;
  std::string Bytes;
  std::string Text;  // line 1 from column 1
  std::vector<uint8_t> Attrs;
};

class CellsTest : public ::testing::TestWithParam<CellsCase> {};

TEST_P(CellsTest, StoredCells) {
  const CellsCase& c = GetParam();
  auto doc = NewDoc();
  Feed(*doc, c.Bytes);
  const int n = static_cast<int>(c.Text.size());
  EXPECT_EQ(LineText(*doc, 1, 1, n), c.Text);
  for (int i = 0; i < static_cast<int>(c.Attrs.size()); ++i) {
    EXPECT_EQ(doc->Cell(static_cast<uint8_t>(i + 1), 1).Attr, c.Attrs[i]) << "column " << i + 1;
  }
  EXPECT_EQ(doc->Cell(static_cast<uint8_t>(n + 1), 1), DocCell{}) << "beyond the text";
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellsTest,
    ::testing::Values(
        CellsCase{"red_text", "|04text", "text", {4, 4, 4, 4}},
        CellsCase{"red_background", "|20ab", "ab", {0x47, 0x47}},
        CellsCase{"code_24_is_text", "|24", "|24", {7, 7, 7}},
        CellsCase{"code_99_is_text", "|99x", "|99x", {7, 7, 7, 7}},
        CellsCase{"negative_is_text", "|-1", "|-1", {7, 7, 7}},
        CellsCase{"bar_blank_letter_is_text", "| x", "| x", {7, 7, 7}},
        CellsCase{"bar_letters_is_text", "|ab", "|ab", {7, 7, 7}},
        CellsCase{"pipe_takes_esc", "|\x1b[x", "|\x1b[x", {7, 7, 7, 7}},
        CellsCase{"nul_is_a_cell", std::string("a\0b", 3), std::string("a\0b", 3), {7, 7, 7}},
        CellsCase{"control_is_a_cell", "a\x01\x07", "a\x01\x07", {7, 7, 7}},
        CellsCase{"sgr_colours_cells", "a\x1b[1;32mb\x1b[0mc", "abc", {7, 0x0A, 7}},
        CellsCase{"esc_drops_next_byte", "\x1b(Bx", "Bx", {7, 7}},
        CellsCase{"esc_inside_sequence_ends_it", "\x1b[1\x1b[31mx", "[31mx", {7, 7, 7, 7, 7}},
        CellsCase{"form_feed_and_clear_ignored", "ab\x0c\x1b[2Jcd", "abcd", {7, 7, 7, 7}},
        CellsCase{"ctrl_z_stops",
                  "ab\x1a"
                  "cd",
                  "ab",
                  {7, 7}}),
    CaseName());

TEST(DocumentTest, EraseToLineEndBlanksThroughColumn80AndStays) {
  auto doc = NewDoc();
  Feed(*doc, std::string(79, 'a') + "\r" + std::string(9, 'b') + "\x1b[44m\x1b[K");
  EXPECT_EQ(LineText(*doc, 1, 1, 9), std::string(9, 'b'));
  for (int c = 10; c <= 80; ++c) {
    EXPECT_EQ(doc->Cell(static_cast<uint8_t>(c), 1), (DocCell{' ', 0x17})) << c;
  }
  EXPECT_EQ(doc->CurLine, 1);
  EXPECT_EQ(doc->CurCol, 10);
  EXPECT_EQ(doc->Cell(1, 2), DocCell{});
  EXPECT_EQ(doc->LineCount, 1);
}

TEST(DocumentTest, PipeCodeAtLineEndTakesTheNextLinesCharacters) {
  auto doc = NewDoc();
  Feed(*doc, "ab|\r\n12cd");
  EXPECT_EQ(LineText(*doc, 1, 1, 3), std::string("ab\0", 3));
  EXPECT_EQ(doc->Cell(1, 2), (DocCell{'c', 12}));
  EXPECT_EQ(doc->Cell(2, 2), (DocCell{'d', 12}));
}

TEST(DocumentTest, PipeCodeSplitAcrossBlocks) {
  auto doc = NewDoc();
  Feed(*doc, "a|1");
  EXPECT_TRUE(doc->PipePending);
  Feed(*doc, "4b");
  EXPECT_EQ(doc->Cell(2, 1), (DocCell{'b', 14}));
}

TEST(DocumentTest, FullDocumentOverwritesItsLastCell) {
  auto doc = NewDoc();
  const std::string tail = std::string(80, 'x') + "YZ";
  EXPECT_FALSE(Feed(*doc, std::string(4999, '\n') + tail));
  EXPECT_EQ(doc->CurLine, 5000);
  EXPECT_EQ(doc->CurCol, 80);
  EXPECT_EQ(doc->Cell(79, 5000).Char, 'x');
  EXPECT_EQ(doc->Cell(80, 5000).Char, 'Z');
  // An LF on line 5000 stops the loading.
  EXPECT_TRUE(Feed(*doc, "\nmore"));
  EXPECT_EQ(doc->LineCount, 5000);
}

TEST(DocumentTest, LongParameterRunsAreLinear) {
  // Half a million parameters in one sequence: read front to back, not re-scanned.
  std::string bytes = "\x1b[";
  for (int i = 0; i < 500000; ++i) bytes += "1;";
  bytes += "31mx";
  auto doc = NewDoc();
  Feed(*doc, bytes);
  EXPECT_EQ(doc->Cell(1, 1), (DocCell{'x', 0x0C}));
}

TEST(DocumentTest, HugeParameterSaturates) {
  auto doc = NewDoc();
  Feed(*doc, "\x1b[99999999999999999999C\x1b[99999999999999999999A|");
  ExpectInsideCells(*doc);
  EXPECT_EQ(doc->CurLine, 1);
  EXPECT_EQ(doc->CurCol, 80);
}

// --- loading files ---

class LoaderTest : public ScreenTest {
 protected:
  TempDir dir;
};

TEST_F(LoaderTest, SixThousandLinesKeepFiveThousand) {
  std::string text;
  for (int i = 1; i <= 6000; ++i) text += "line " + std::to_string(i) + "\r\n";
  const std::string path = dir.Write("long.txt", text);
  auto doc = NewDoc();
  EXPECT_TRUE(LoadFromFile(*doc, path));
  EXPECT_EQ(doc->LineCount, 5000);
  EXPECT_EQ(doc->CurLine, 5000);
  EXPECT_EQ(LineText(*doc, 5000, 1, 9), "line 5000");
  EXPECT_EQ(doc->Cell(10, 5000), DocCell{});
  EXPECT_EQ(LineText(*doc, 4096, 1, 9), "line 4096");
}

TEST_F(LoaderTest, SauceAfterCtrlZIsNotRead) {
  const std::string path = dir.Write("sauce.txt", "text\r\n\x1aSAUCE00 title");
  auto doc = NewDoc();
  EXPECT_TRUE(LoadFromFile(*doc, path));
  // The Ctrl-Z itself is a byte met on line 2, so that line counts.
  EXPECT_EQ(doc->LineCount, 2);
  EXPECT_EQ(doc->Cell(1, 2), DocCell{});
  EXPECT_EQ(doc->Cell(1, 3), DocCell{});
}

TEST_F(LoaderTest, MissingFileGivesAnEmptyDocumentWithoutWaiting) {
  auto doc = NewDoc();
  EXPECT_FALSE(LoadFromFile(*doc, dir.File("absent.txt")));
  EXPECT_EQ(doc->LineCount, 1);
  EXPECT_EQ(doc->Cell(1, 1), DocCell{});
  EXPECT_TRUE(dev.Sleeps.empty());
}

TEST_F(LoaderTest, ReadFailureKeepsAnEmptyDocument) {
  // A directory opens for reading, but reading it fails.
  auto doc = NewDoc();
  EXPECT_FALSE(LoadFromFile(*doc, dir.Dir()));
  EXPECT_EQ(doc->LineCount, 1);
  EXPECT_EQ(doc->Cell(1, 1), DocCell{});
}

#ifdef _WIN32
// On Windows access is refused while another handle holds the file without sharing.
TEST_F(LoaderTest, RefusedAccessIsTriedTwentyTimes) {
  const std::string path = dir.Write("locked.txt", "secret");
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  int fd = -1;
  EXPECT_FALSE(OpenShared(fd, path));
  // Twenty tries, 100 ms apart.
  EXPECT_EQ(dev.Sleeps, std::vector<uint32_t>(19, 100));
  auto doc = NewDoc();
  EXPECT_FALSE(LoadFromFile(*doc, path));
  EXPECT_EQ(doc->Cell(1, 1), DocCell{});
  CloseHandle(held);
  // Once the other handle is gone the file opens.
  dev.Sleeps.clear();
  ASSERT_TRUE(OpenShared(fd, path));
  close(fd);
  EXPECT_TRUE(dev.Sleeps.empty());
}
#else
TEST_F(LoaderTest, RefusedAccessIsTriedTwentyTimes) {
  RUN_UNPRIVILEGED();  // root is never refused access
  const std::string path = dir.Write("locked.txt", "secret");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  int fd = -1;
  EXPECT_FALSE(OpenShared(fd, path));
  // Twenty tries, 100 ms apart.
  EXPECT_EQ(dev.Sleeps, std::vector<uint32_t>(19, 100));
  auto doc = NewDoc();
  EXPECT_FALSE(LoadFromFile(*doc, path));
  EXPECT_EQ(doc->Cell(1, 1), DocCell{});
}
#endif

// Bad input of every kind stays inside the document's cells.
struct BadInputCase {
  const char* Name;
  std::function<std::string()> Make;
};

class BadInputTest : public LoaderTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInputTest, LoadsWithinTheCells) {
  const std::string path = dir.Write("bad.bin", GetParam().Make());
  auto doc = NewDoc();
  LoadFromFile(*doc, path);
  ExpectInsideCells(*doc);
  // Drawing every line stays on the screen too.
  doc->DrawLines(1, 25, 1);
  doc->DrawLines(1, 25, static_cast<uint16_t>(doc->LineCount));
  EXPECT_LE(WhereY(), 25);
}

std::string RandomBytes(std::size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& ch : s) ch = static_cast<char>(gen() & 0xFF);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadInputTest,
    ::testing::Values(
        BadInputCase{"binary", [] { return RandomBytes(1 << 20, 1); }},
        BadInputCase{"binary_without_ctrl_z",
                     [] {
                       std::string s = RandomBytes(1 << 20, 2);
                       for (auto& ch : s) {
                         if (ch == '\x1a') ch = '\x1b';
                       }
                       return s;
                     }},
        BadInputCase{"nul_bytes", [] { return std::string(200000, '\0'); }},
        BadInputCase{"ten_megabytes_no_line_end", [] { return std::string(10 << 20, 'x'); }},
        BadInputCase{"unterminated_sequence", [] { return "ab\x1b[" + std::string(1 << 20, '7'); }},
        BadInputCase{"unterminated_parameters",
                     [] {
                       std::string s = "\x1b[";
                       for (int i = 0; i < 200000; ++i) s += "12;";
                       return s;
                     }},
        BadInputCase{"pipe_cut_by_end", [] { return std::string("abc|"); }},
        BadInputCase{"pipe_half_cut_by_end", [] { return std::string("abc|1"); }},
        BadInputCase{"esc_at_end", [] { return std::string("abc\x1b"); }},
        BadInputCase{"moves_everywhere",
                     [] {
                       std::string s;
                       for (int i = 0; i < 3000; ++i) {
                         s += "\x1b[255;255H\x1b[999C\x1b[255B\x1b[K\x1b[u\x1b[s|\n";
                       }
                       return s;
                     }}),
    CaseName());

// --- drawing ---

class DrawTest : public ScreenTest {};

TEST_F(DrawTest, EmptyLineDrawsBlanksInAttributeZero) {
  auto doc = NewDoc();
  WriteXY(1, 7, 0x1E, std::string(80, 'Q'));
  doc->DrawLine(7, 1);
  for (int col = 1; col <= 79; ++col) EXPECT_EQ(At(col, 7), (ScreenCell{' ', 0})) << col;
  EXPECT_EQ(At(80, 7), (ScreenCell{'Q', 0x1E}));  // column 80 is never shown
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 7);
}

TEST_F(DrawTest, CellsAreDrawnInTheirAttributes) {
  auto doc = NewDoc();
  Feed(*doc, "a\x1b[31mb\x1b[44mc\xff" + std::string("\0d", 2));
  doc->DrawLine(3, 1);
  EXPECT_EQ(At(1, 3), (ScreenCell{'a', 7}));
  EXPECT_EQ(At(2, 3), (ScreenCell{'b', 4}));
  EXPECT_EQ(At(3, 3), (ScreenCell{'c', 0x14}));
  EXPECT_EQ(At(4, 3), (ScreenCell{' ', 0x14}));  // character 255 shows as a blank
  EXPECT_EQ(At(5, 3), (ScreenCell{' ', 0x14}));  // so does a stored NUL
  EXPECT_EQ(At(6, 3), (ScreenCell{'d', 0x14}));
  EXPECT_EQ(At(7, 3), (ScreenCell{' ', 0}));
  // The current attribute is that of the last cell drawn, column 79.
  EXPECT_EQ(GetAttr(), 0);
}

TEST_F(DrawTest, LinesPastTheEndKeepTheScreen) {
  auto doc = NewDoc();
  Feed(*doc, "one\ntwo");
  for (int row = 1; row <= 5; ++row) WriteXY(1, static_cast<uint8_t>(row), 7, "keep");
  doc->DrawLines(2, 5, 1);
  EXPECT_EQ(TextAt(1, 2, 4), "one ");
  EXPECT_EQ(TextAt(1, 3, 4), "two ");
  EXPECT_EQ(TextAt(1, 4, 4), "keep");
  EXPECT_EQ(TextAt(1, 5, 4), "keep");
  EXPECT_EQ(TextAt(1, 1, 4), "keep");
  doc->DrawLines(5, 4, 1);  // last row before the first: nothing
  EXPECT_EQ(TextAt(1, 5, 4), "keep");
}

}  // namespace
