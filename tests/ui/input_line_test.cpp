#include "ui/input_line.h"

#include <gtest/gtest.h>

#include "tests/ui/screen_test_fixture.h"

using namespace vora;

namespace {

constexpr uint8_t kX = 10;
constexpr uint8_t kY = 5;
constexpr uint8_t kFill = 176;
constexpr uint8_t kTextAttr = 0x70;
constexpr uint8_t kFillAttr = 0x78;

class EditFieldTest : public ScreenTest {
 protected:
  ~EditFieldTest() override {
    ExitKeys = "\r";
    ExtExitKeys.clear();
  }

  // Runs EditField over the keys (an Enter is not added) and returns the result.
  std::string Edit(const std::string& def, const std::vector<TestKey>& keys, uint8_t field = 10,
                   uint8_t maxLen = 20, uint8_t mode = 1) {
    Push(keys);
    std::string result = "untouched";
    EditField(kX, kY, field, maxLen, mode, kTextAttr, kFillAttr, kFill, def, result);
    EXPECT_EQ(dev.QueuedEvents(), 0u) << "EditField ended before all keys were used";
    return result;
  }

  // The field's cells on the console as text.
  std::string Shown(uint8_t field) const { return TextAt(kX, kY, field); }
  int CursorCol() const { return dev.CursorX + 1; }
};

std::vector<TestKey> Keys(const std::string& text) {
  std::vector<TestKey> keys;
  for (char c : text) keys.push_back(Ch(static_cast<uint8_t>(c)));
  return keys;
}

std::vector<TestKey> operator+(std::vector<TestKey> a, const std::vector<TestKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct DefaultCase {
  const char* Name;
  std::string Default;
  uint8_t Field, MaxLen;
  std::string Shown;  // the field's characters at the start
  int CursorOffset;   // the cursor's column less X at the start
  std::string Result;
};

class EditFieldDefaultTest : public EditFieldTest,
                             public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(EditFieldDefaultTest, StartShowsTheDefaultAndEnterKeepsIt) {
  const DefaultCase& c = GetParam();
  // The start state is visible on the console once the key loop waits; the
  // Enter that ends the edit changes nothing on the screen.
  const std::string result = Edit(c.Default, {kEnter}, c.Field, c.MaxLen);
  EXPECT_EQ(Shown(c.Field), c.Shown);
  EXPECT_EQ(CursorCol(), kX + c.CursorOffset);
  EXPECT_EQ(result, c.Result);
  EXPECT_FALSE(Changed);
  EXPECT_EQ(LastExitKey, 13);
  EXPECT_EQ(GetAttr(), kTextAttr);
}

const std::string kAlpha15 = "abcdefghijklmno";
const std::string kLong85 = std::string(80, 'a') + "bcdef";

INSTANTIATE_TEST_SUITE_P(
    Defaults, EditFieldDefaultTest,
    ::testing::Values(
        DefaultCase{"short", "abc", 10, 20, "abc" + std::string(7, '\xB0'), 3, "abc"},
        DefaultCase{"longer_than_field", kAlpha15, 10, 20, "fghijklmno", 10, kAlpha15},
        DefaultCase{"empty", "", 4, 20, std::string(4, '\xB0'), 0, ""},
        // Only the first 80 characters of a default are used.
        DefaultCase{"cut_to_80", kLong85, 10, 80, std::string(10, 'a'), 10, std::string(80, 'a')}),
    CaseName());

TEST_F(EditFieldTest, FieldColoursTextAndFill) {
  Edit("ab", {kEnter}, 5, 10);
  EXPECT_EQ(At(kX, kY).Attr, kTextAttr);
  EXPECT_EQ(At(kX + 1, kY).Attr, kTextAttr);
  EXPECT_EQ(At(kX + 2, kY), (ScreenCell{kFill, kFillAttr}));
  EXPECT_EQ(At(kX + 4, kY), (ScreenCell{kFill, kFillAttr}));
  EXPECT_EQ(At(kX + 5, kY), (ScreenCell{32, 7}));  // nothing past the field
}

TEST_F(EditFieldTest, MaxLenStopsTyping) {
  EXPECT_EQ(Edit("0123456789", Keys("xyz") + std::vector{kEnter}, 10, 10), "0123456789");
  EXPECT_FALSE(Changed);
  EXPECT_EQ(Edit("", Keys("abcdefg") + std::vector{kEnter}, 10, 4), "abcd");
}

struct ModeCase {
  const char* Name;
  uint8_t Mode;
  std::string Typed;
  std::string Result;
};

class EditFieldModeTest : public EditFieldTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(EditFieldModeTest, ModeFiltersTypedCharacters) {
  const ModeCase& c = GetParam();
  EXPECT_EQ(Edit("", Keys(c.Typed) + std::vector{kEnter}, 20, 20, c.Mode), c.Result);
}

INSTANTIATE_TEST_SUITE_P(Modes, EditFieldModeTest,
                         ::testing::Values(ModeCase{"numbers", 0, "a-1b2.", "-12"},
                                           ModeCase{"as_typed", 1, "aB/ \xE1", "aB/ \xE1"},
                                           ModeCase{"upper", 2, "abC1\x81", "ABC1\x81"},
                                           ModeCase{"date", 3, "123124", "12/31/24"},
                                           ModeCase{"date_digits_only", 3, "1a2-", "12/"},
                                           ModeCase{"unknown_mode", 7, "abc", ""}),
                         CaseName());

struct EditCase {
  const char* Name;
  std::string Default;
  std::vector<TestKey> Keys;  // Enter follows
  std::string Result;
};

class EditFieldKeysTest : public EditFieldTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditFieldKeysTest, EditingKeys) {
  const EditCase& c = GetParam();
  EXPECT_EQ(Edit(c.Default, c.Keys + std::vector{kEnter}), c.Result);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditFieldKeysTest,
    ::testing::Values(
        EditCase{"typing_appends", "ab", {Ch('c')}, "abc"},
        EditCase{"home_then_insert", "abc", {kHome, Ch('X')}, "Xabc"},
        EditCase{"left_inserts_before", "abc", {kLeft, Ch('X')}, "abXc"},
        EditCase{"left_stops_at_start", "ab", {kLeft, kLeft, kLeft, Ch('X')}, "Xab"},
        EditCase{"right_stops_at_end", "ab", {kHome, kRight, kRight, kRight, Ch('X')}, "abX"},
        EditCase{"end_after_home", "abc", {kHome, kEnd, Ch('X')}, "abcX"},
        EditCase{"backspace_at_end", "abc", {kBackspace}, "ab"},
        EditCase{"backspace_in_middle", "abc", {kLeft, kBackspace}, "ac"},
        EditCase{"backspace_at_start", "abc", {kHome, kBackspace}, "abc"},
        EditCase{"delete_at_cursor", "abc", {kHome, kDel}, "bc"},
        EditCase{"delete_at_end", "abc", {kDel}, "abc"},
        EditCase{"ctrl_y_clears", "abc", {Ch(25), Ch('z')}, "z"},
        // Only Enter ends the input: ESC and other control keys are ignored.
        EditCase{"escape_ignored", "", {kEscape, Ch('x'), Ch(1), Ch(9)}, "x"},
        EditCase{"unknown_extended_ignored", "ab", {kF1, kUp}, "ab"}),
    CaseName());

// Word moves, with "#" typed where the cursor lands.
class EditFieldWordTest : public EditFieldTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditFieldWordTest, WordMovesLandOnWordStarts) {
  const EditCase& c = GetParam();
  EXPECT_EQ(Edit(c.Default, c.Keys + std::vector{Ch('#'), kEnter}, 20, 40), c.Result);
}

INSTANTIATE_TEST_SUITE_P(
    Words, EditFieldWordTest,
    ::testing::Values(
        EditCase{"left_from_end", "hello world", {kCtrlLeft}, "hello #world"},
        EditCase{"left_twice", "hello world", {kCtrlLeft, kCtrlLeft}, "#hello world"},
        EditCase{"left_at_start", "hello world", {kHome, kCtrlLeft}, "#hello world"},
        EditCase{"right_from_start", "hello world", {kHome, kCtrlRight}, "hello #world"},
        EditCase{"right_twice", "hello world", {kHome, kCtrlRight, kCtrlRight}, "hello world#"},
        EditCase{
            "there_and_back", "hello world", {kCtrlLeft, kCtrlLeft, kCtrlRight}, "hello #world"},
        EditCase{"left_over_spaces", "ab   cd", {kCtrlLeft, kCtrlLeft}, "#ab   cd"},
        EditCase{"left_inside_word", "hello world", {kLeft, kLeft, kCtrlLeft}, "hello #world"}),
    CaseName());

TEST_F(EditFieldTest, LongTextScrollsSideways) {
  Push(Keys("abcdefgh"));
  Push(kEnter);
  std::string result;
  EditField(kX, kY, 5, 20, 1, kTextAttr, kFillAttr, kFill, "", result);
  EXPECT_EQ(result, "abcdefgh");
  // The last four characters and the fill cell the cursor stands on.
  EXPECT_EQ(Shown(5), "efgh\xB0");
  EXPECT_EQ(CursorCol(), kX + 4);

  // Home shows the start again; End the tail.
  Push({kHome, kEnter});
  EditField(kX, kY, 5, 20, 1, kTextAttr, kFillAttr, kFill, result, result);
  EXPECT_EQ(Shown(5), "abcde");
  EXPECT_EQ(CursorCol(), kX);
}

TEST_F(EditFieldTest, LeftAtTheFieldStartScrollsBack) {
  // 15 characters in a field of 10: characters 6 to 15 shown.
  Push({kHome, kRight, kRight, kEnd});
  for (int i = 0; i < 11; ++i) Push(kLeft);
  Push(kEnter);
  std::string result;
  EditField(kX, kY, 10, 20, 1, kTextAttr, kFillAttr, kFill, kAlpha15, result);
  // Eleven steps left from the end stand on character 5, the first shown.
  EXPECT_EQ(Shown(10), "efghijklmn");
  EXPECT_EQ(CursorCol(), kX);
}

struct ChangedCase {
  const char* Name;
  std::vector<TestKey> Keys;
  bool Changed;
};

class EditFieldChangedTest : public EditFieldTest,
                             public ::testing::WithParamInterface<ChangedCase> {};

TEST_P(EditFieldChangedTest, ChangedComparesWithTheDefault) {
  Changed = !GetParam().Changed;  // a stale value must not survive
  Edit("abc", GetParam().Keys + std::vector{kEnter});
  EXPECT_EQ(Changed, GetParam().Changed);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EditFieldChangedTest,
    ::testing::Values(ChangedCase{"untouched", {}, false}, ChangedCase{"typed", {Ch('d')}, true},
                      ChangedCase{"changed_back", {Ch('d'), kBackspace}, false},
                      ChangedCase{
                          "cleared_and_retyped", {Ch(25), Ch('a'), Ch('b'), Ch('c')}, false},
                      ChangedCase{"deleted", {kHome, kDel}, true}),
    CaseName());

TEST_F(EditFieldTest, ConfiguredExitKeysEndTheInput) {
  ExitKeys = "\r\x1b";
  EXPECT_EQ(Edit("ab", {Ch('c'), kEscape}), "abc");
  EXPECT_EQ(LastExitKey, 27);
  EXPECT_TRUE(Changed);

  ExtExitKeys = std::string(1, '\x48');  // Up
  EXPECT_EQ(Edit("ab", {kUp}), "ab");
  EXPECT_EQ(LastExitKey, 72);
}

// --- the prompt ---

class PromptTest : public ScreenTest {
 protected:
  // The viewer's call, after typing name and Enter in the field, then answer.
  bool Ask(const std::string& name, const std::vector<TestKey>& answer, std::string& text) {
    Type(name);
    Push(kEnter);
    Push(answer);
    return InputPrompt(15, 12, 67, 17, " Save Article ", "Enter Filename:", text);
  }
};

struct AnswerCase {
  const char* Name;
  std::vector<TestKey> Keys;
  bool Yes;
};

class PromptAnswerTest : public PromptTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PromptAnswerTest, Answers) {
  std::string text;
  EXPECT_EQ(Ask("notes.txt", GetParam().Keys, text), GetParam().Yes);
  EXPECT_EQ(text, "notes.txt");
  EXPECT_EQ(dev.QueuedEvents(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PromptAnswerTest,
    ::testing::Values(AnswerCase{"enter_at_once_is_no", {kEnter}, false},
                      AnswerCase{"y", {Ch('y')}, true}, AnswerCase{"upper_y", {Ch('Y')}, true},
                      AnswerCase{"n", {Ch('n')}, false},
                      AnswerCase{"left_then_enter", {kLeft, kEnter}, true},
                      AnswerCase{"left_right_enter", {kLeft, kRight, kEnter}, false},
                      AnswerCase{"space_then_enter", {Ch(' '), kEnter}, true},
                      AnswerCase{"space_twice_then_enter", {Ch(' '), Ch(' '), kEnter}, false},
                      AnswerCase{"left_then_n", {kLeft, Ch('N')}, false},
                      AnswerCase{"other_keys_ignored", {kEscape, Ch('x'), kUp, Ch('y')}, true}),
    CaseName());

TEST_F(PromptTest, CursorAndAttributeComeBack) {
  GotoXY(3, 4);
  SetAttr(0x1E);
  std::string text = "old";
  Ask("", {Ch('y')}, text);
  EXPECT_EQ(text, "old");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 4);
  EXPECT_EQ(GetAttr(), 0x1E);
}

TEST_F(PromptTest, ButtonsPromptAndField) {
  std::string text;
  Ask("ab", {kLeft, kEnter}, text);
  // Mid = 15 + 52 / 2 = 41: YES at 36, NO at 46, on row 15; YES chosen last.
  EXPECT_EQ(TextAt(36, 15, 5), " YES ");
  EXPECT_EQ(TextAt(46, 15, 4), " NO ");
  for (int col = 36; col <= 40; ++col) EXPECT_EQ(At(col, 15).Attr, 63);
  for (int col = 46; col <= 49; ++col) EXPECT_EQ(At(col, 15).Attr, 120);
  EXPECT_EQ(TextAt(18, 13, 15), "Enter Filename:");
  EXPECT_EQ(At(18, 13).Attr, 127);
  // The field: 49 columns from (18, 14), the text then the fill.
  EXPECT_EQ(TextAt(18, 14, 2), "ab");
  EXPECT_EQ(At(18, 14).Attr, 112);
  EXPECT_EQ(At(20, 14), (ScreenCell{176, 120}));
  EXPECT_EQ(At(66, 14), (ScreenCell{176, 120}));
  EXPECT_EQ(At(67, 14), (ScreenCell{219, 7}));  // the picture's own cell past the field
}

TEST_F(PromptTest, NoIsHighlightedWhenChosen) {
  std::string text;
  Ask("", {kEnter}, text);
  for (int col = 46; col <= 49; ++col) EXPECT_EQ(At(col, 15).Attr, 79);
  for (int col = 36; col <= 40; ++col) EXPECT_EQ(At(col, 15).Attr, 120);
}

TEST_F(PromptTest, PictureLeavesItsOpenCellsAlone) {
  // Mark the whole area first, on the console only.
  for (int row = 12; row <= 17; ++row)
    WriteXY(10, static_cast<uint8_t>(row), 0x4E, std::string(70, 'Z'));
  DrawPromptArt(15, 12);
  const ScreenCell marker{'Z', 0x4E};
  for (int r = 0; r < 5; ++r) {
    const int row = 12 + r;
    EXPECT_EQ(At(14, row), marker) << "left of the picture, row " << row;
    EXPECT_EQ(At(70, row), marker) << "right of the picture, row " << row;
    for (int off = 0; off < 55; ++off) {
      const bool open = r >= 1 && r <= 3 && (off == 1 || off == 53);
      if (open) {
        EXPECT_EQ(At(15 + off, row), marker) << "offset " << off << " row " << row;
      } else {
        EXPECT_NE(At(15 + off, row), marker) << "offset " << off << " row " << row;
      }
    }
  }
  EXPECT_EQ(At(15, 17), marker);
  // A few cells of each row.
  EXPECT_EQ(At(15, 12), (ScreenCell{220, 15}));
  EXPECT_EQ(At(21, 12), (ScreenCell{223, 7}));
  EXPECT_EQ(At(22, 12), (ScreenCell{178, 7}));
  EXPECT_EQ(At(15 + 42, 12), (ScreenCell{32, 8}));
  EXPECT_EQ(At(69, 12), (ScreenCell{220, 8}));
  EXPECT_EQ(At(15, 13), (ScreenCell{178, 7}));
  EXPECT_EQ(At(31, 13), (ScreenCell{32, 112}));
  EXPECT_EQ(At(69, 13), (ScreenCell{219, 8}));
  EXPECT_EQ(At(69, 14), (ScreenCell{223, 127}));
  EXPECT_EQ(At(67, 14), (ScreenCell{219, 7}));
  EXPECT_EQ(At(17, 15), (ScreenCell{223, 7}));
  EXPECT_EQ(At(69, 15), (ScreenCell{219, 15}));
  EXPECT_EQ(At(21, 16), (ScreenCell{32, 8}));
  EXPECT_EQ(At(59, 16), (ScreenCell{176, 112}));
  EXPECT_EQ(At(68, 16), (ScreenCell{176, 112}));
  EXPECT_EQ(At(69, 16), (ScreenCell{223, 15}));
  EXPECT_EQ(GetAttr(), 7);
}

TEST_F(PromptTest, TitleTakesThePicturesColoursOnTheTopRow) {
  DrawPromptArt(15, 12);
  std::vector<ScreenCell> art;
  for (int col = 15; col <= 69; ++col) art.push_back(At(col, 12));

  std::string text;
  Ask("", {Ch('n')}, text);
  // " Save Article " is 14 wide: centred over 55 columns from offset 20.
  EXPECT_EQ(TextAt(35, 12, 14), " Save Article ");
  for (int col = 15; col <= 69; ++col) {
    const ScreenCell& before = art[col - 15];
    EXPECT_EQ(At(col, 12).Attr, before.Attr) << col;
    if (col < 35 || col > 48) {
      EXPECT_EQ(At(col, 12).Char, before.Char) << col;
    }
  }
}

// --- a full field ---

// Remembers, at every pause, the first cell of the prompt's field.
struct PauseRecorder : MemoryDevice {
  std::vector<ScreenCell> FieldAtPause;
  void Sleep(uint32_t ms) override {
    FieldAtPause.push_back(Cell(17, 13));
    MemoryDevice::Sleep(ms);
  }
};

class PromptLimitTest : public BasicScreenTest<PauseRecorder> {
 protected:
  std::string Ask(const std::vector<TestKey>& keys) {
    Push(keys + std::vector{kEnter, Ch('n')});
    std::string text;
    InputPrompt(15, 12, 67, 17, " Save Article ", "Enter Filename:", text);
    return text;
  }
  std::string Note() const { return TextAt(34, 13, 12); }
};

TEST_F(PromptLimitTest, RefusedCharacterFlashesTheFieldAndShowsTheLimit) {
  // The field holds 49. The note stands after the prompt on the picture's
  // grey, in red, while the text is full; the field flashes reversed once for
  // each run of refused characters, so a long paste flashes once.
  struct Case {
    const char* Name;
    std::vector<TestKey> Keys;
    std::string Text;
    std::size_t Flashes;
    bool NoteAtEnd;
  };
  const Case cases[] = {
      {"fits", Keys(std::string(49, 'a')), std::string(49, 'a'), 0, false},
      {"paste_of_300", Keys(std::string(300, 'a')), std::string(49, 'a'), 1, true},
      {"room_again", Keys(std::string(60, 'a')) + std::vector{kBackspace}, std::string(48, 'a'), 1,
       false},
      {"room_used_then_refused_again",
       Keys(std::string(60, 'a')) + std::vector{kBackspace} + Keys("bc"),
       std::string(48, 'a') + "b", 2, true},
      {"cleared", Keys(std::string(50, 'a')) + std::vector{Ch(25)} + Keys("ok"), "ok", 1, false},
  };
  for (const Case& c : cases) {
    ClearScreen();
    dev.FieldAtPause.clear();
    dev.Sleeps.clear();
    EXPECT_EQ(Ask(c.Keys), c.Text) << c.Name;
    EXPECT_EQ(dev.Sleeps.size(), c.Flashes) << c.Name;
    for (const ScreenCell& cell : dev.FieldAtPause) {
      EXPECT_EQ(cell, (ScreenCell{'a', 0x07})) << c.Name << ": reversed during the flash";
    }
    EXPECT_EQ(At(18, 14).Attr, 112) << c.Name << ": back after the flash";
    EXPECT_EQ(TextAt(18, 13, 15), "Enter Filename:") << c.Name;
    if (c.NoteAtEnd) {
      EXPECT_EQ(Note(), "(49 at most)") << c.Name;
      for (int col = 34; col < 46; ++col) EXPECT_EQ(At(col, 13).Attr, 0x74) << c.Name;
    } else {
      EXPECT_EQ(Note(), std::string(12, ' ')) << c.Name;
      for (int col = 34; col < 46; ++col) EXPECT_EQ(At(col, 13).Attr, 112) << c.Name;
    }
    // The picture around the note is untouched.
    EXPECT_EQ(At(33, 13), (ScreenCell{32, 112})) << c.Name;
    EXPECT_EQ(At(46, 13), (ScreenCell{32, 112})) << c.Name;
    EXPECT_EQ(At(47, 13), (ScreenCell{219, 7})) << c.Name;
  }
}

TEST_F(PromptLimitTest, NoteFitsTheGreyThePromptLeaves) {
  // A longer prompt leaves less of the grey: the short form, then none.
  struct Case {
    const char* Prompt;
    int NoteCol;
    std::string Note;
  } cases[] = {{"Enter the name:", 34, "(49 at most)"},
               {"Enter the file name:", 39, "(49 max)"},
               {"Enter the new file name:", 0, ""}};
  for (const Case& c : cases) {
    ClearScreen();
    Push(Keys(std::string(50, 'z')) + std::vector{kEnter, Ch('n')});
    std::string text;
    InputPrompt(15, 12, 67, 17, " Save Article ", c.Prompt, text);
    EXPECT_EQ(text, std::string(49, 'z'));
    EXPECT_EQ(dev.Sleeps.size(), 1u) << c.Prompt;
    dev.Sleeps.clear();
    if (c.NoteCol != 0) {
      EXPECT_EQ(TextAt(c.NoteCol, 13, static_cast<int>(c.Note.size())), c.Note) << c.Prompt;
    }
    // Nothing of a note past the grey, where the picture has its blocks.
    EXPECT_EQ(At(47, 13), (ScreenCell{219, 7})) << c.Prompt;
  }
}

}  // namespace
