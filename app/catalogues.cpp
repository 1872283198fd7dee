#include "app/catalogues.h"

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/main_menu.h"
#include "app/menu_keys.h"
#include "app/resources.h"
#include "app/view_bands.h"
#include "text/console_helpers.h"
#include "text/strings.h"
#include "ui/light_bar.h"
#include "viewer/viewer.h"

namespace vora {

char FieldFillChar;

namespace {

constexpr const char* kMaker = "qbit";

// The reader's form (the A key switches it) decides the viewer's bar too.
ViewForm CurrentViewForm() {
  return App.AsciiSuffix.empty() ? ViewForm::Block : ViewForm::Ascii;
}

}  // namespace

const CatalogueRow kTutorialRows[10] = {
    {"[avg] hex editing with dd", "ddhex", "hex editing with dd", "https://bytecraft.example",
     "cracking/programming"},
    {"[bgn] assembly lesson #3", "asmtut", "assembly x03 [basic]", "The Asm Grotto", "programming"},
    {"[bgn] floppy memories", "floppies", "floppy memories", kMaker, "dos/vm"},
    {"[avg] cross compiling tips", "cross", "cross compiling tips", kMaker, "programming"},
    {"[bgn] enigma bbs installation in rpi", "enigmain", "enigma bbs installation in rpi", kMaker,
     "enigma/bbs"},
    {"[adv] fire demo", "fire", "fire demo", "emberly", "programming/demo"},
    {"[bgn] lines and circles", "lines", "lines and circles", "arcturus", "programming/demo"},
    {"[avg] framebuffer graphics for rpi", "firepi", "framebuffer graphics for rpi", kMaker,
     "demo/programming"},
    {"[avg] \"webapps\" with mystic bbs", "webapps", "\"webapps\" with mystic bbs", kMaker,
     "bbs/vps"},
    {"[ b a c k ]", nullptr, nullptr, nullptr, nullptr},
};

const CatalogueRow kArticleRows[11] = {
    {"da news", "news", "news from the scene", kMaker, "info/gossip"},
    {"dos in 2018?", "dosapps", "dos in 2018?", kMaker, "dos/retro"},
    {"interview with guestchat", "guestchat", "Interview with Guestchat", kMaker, "Q&A"},
    {"8bit-ish graphic style", "bitgr", "8bit-ish graphic style", kMaker, "graphics"},
    {"python bbs... when?", "pythonbbs", "python bbs... when?", kMaker, "opinion/bbs"},
    {"dark web? dark bbs?", "fsbbs", "dark web? dark bbs?", kMaker, "opinion/bbs"},
    {"cross compile with dos?", "crossdos", "cross compile with dos?", kMaker,
     "opinion/bbs/programming"},
    {"zipslip and wwiv", "zipslip", "zipslip and wwiv", kMaker, "history/hack/attack"},
    {"beware of colourama", "colorama", "beware of colourama", "Phosphor Wire", "k0da"},
    {"no phreak", "phreak", "no phreak", "Phosphor Wire", "k0da"},
    {"[ b a c k ]", nullptr, nullptr, nullptr, nullptr},
};

void ClearTemplateFields() {
  App.TemplateFields.clear();
}

namespace {

// Writes a field's cells through a saved image of the screen that goes back on
// the console with the screen model, just where the field is: a help window or
// the save prompt, which restore the screen from the model, then put the header
// back with its fields filled in rather than with the markers it was drawn with.
void WriteFieldCells(ScreenImage& image, uint8_t x, uint8_t y, uint8_t attr,
                     const std::string& text) {
  if (x < 1 || x > 80 || y < 1 || y > 25 || text.empty()) return;
  std::size_t i = 0;
  for (; i < text.size() && x + i <= 80; ++i) {
    ScreenCell& cell = image.Cells[(y - 1) * 80 + (x - 1) + i];
    cell.Char = static_cast<uint8_t>(text[i]);
    cell.Attr = attr;
  }
  image.Left = x;
  image.Right = static_cast<uint8_t>(x + i - 1);
  image.Top = image.Bottom = y;
  RestoreScreenAndModel(image);
}

}  // namespace

void ScanTemplateFields(char marker, char replacement) {
  App.TemplateFields.clear();
  ScreenImage image;
  SaveScreen(image);
  bool inRun = false;
  for (uint8_t y = 1; y <= 25; ++y) {
    for (uint8_t x = 1; x <= 80; ++x) {
      if (ReadCharAt(x, y) != marker) {
        inRun = false;
        continue;
      }
      // A run is not ended by the end of a row: it goes on at column 1 below.
      if (inRun) {
        // A field holds at most 255 cells: a longer run stays one field (so the
        // fields keep their numbers) whose length stops at 255 instead of wrapping.
        uint8_t& length = App.TemplateFields.back().Length;
        if (length < 255) ++length;
      } else {
        App.TemplateFields.push_back(TCoord{x, y, ReadAttrAt(x, y), 1});
        inRun = true;
      }
      WriteFieldCells(image, x, y, App.TemplateFields.back().Attr, std::string(1, replacement));
    }
  }
}

void WriteTemplateField(uint8_t field, const std::string& text) {
  // A field the scan did not find (the header was stopped early) takes nothing.
  if (field >= App.TemplateFields.size()) return;
  const TCoord& f = App.TemplateFields[field];
  ScreenImage image;
  SaveScreen(image);
  if (f.Length == 1) {
    WriteFieldCells(image, f.X, f.Y, f.Attr, ShortStr(text));
  } else {
    WriteFieldCells(image, f.X, f.Y, f.Attr, PadRight(text, f.Length, FieldFillChar));
  }
}

namespace {

// Shows a header screen, then its text in the viewer's band, and removes both files.
void ShowPage(const std::string& header, const std::string& headerFile, const std::string& text,
              const std::string& textFile) {
  const std::string headerPath = RunDir + headerFile;
  const std::string textPath = RunDir + textFile;
  ExtractResource(header + App.AsciiSuffix, headerPath);
  ExtractResource(text, textPath);
  SetTextColor(7);
  ClearScreen();
  PlayAnsiFile(headerPath, App.Pace);
  ViewFile(textPath, kPageBand.FirstRow, kPageBand.LastRow, CurrentViewForm());
  DeleteIfExists(headerPath);
  DeleteIfExists(textPath);
}

struct CatalogueLook {
  const char* Highlight;
  const char* Normal;
  uint8_t Wave;
  uint8_t ArrowsX;
  uint8_t ArrowsAttr;
};

void RunCatalogue(const CatalogueRow* rows, int count, const std::string& background,
                  const std::string& backgroundFile, const CatalogueLook& block,
                  const CatalogueLook& ascii) {
  TBar bar;
  for (int i = 0; i < count; ++i) bar.AddItem(rows[i].MenuText);
  // The form is chosen from the setting at entry; the open catalogue keeps it.
  const CatalogueLook& look = App.AsciiSuffix.empty() ? block : ascii;
  bar.HighlightCodes = look.Highlight;
  bar.NormalCodes = look.Normal;
  bar.WaveLowerAttr = look.Wave;
  bar.WaveUpperAttr = look.Wave;
  bar.ShowArrows = true;
  bar.ArrowsX = look.ArrowsX;
  bar.ArrowsY = 21;
  bar.ArrowsAttr = look.ArrowsAttr;
  bar.OnKey = MenuKeyHandler();

  const std::string path = RunDir + backgroundFile;
  ExtractResource(background + App.AsciiSuffix, path);
  App.BackgroundFile = path;

  int32_t start = 0;
  for (;;) {
    TransitionEffect();
    PlayAnsiFile(App.BackgroundFile, 1000);
    if (bar.Run(18, 14, 44, 7, start) == kBarEscape) break;
    start = bar.Current;
    const CatalogueRow& row = rows[bar.Current];
    if (row.Key == nullptr) break;
    ShowArticle(row.Key, row.Title, row.Author, row.Category);
  }
}

}  // namespace

void ShowEditorial() {
  ShowPage("edit", "edit.ans", std::string(kEditorialText), "editorial.txt");
}

void ShowAbout() {
  ShowPage("about", "about.ans", std::string(kAboutText), "about.txt");
}

void TutorialsMenu() {
  RunCatalogue(kTutorialRows, 10, "tutors", "tutors.ans", {"|12|16", "|04|16", 12, 40, 12},
               {"|15|16", "|07|16", 15, 40, 7});
}

void ArticlesMenu() {
  RunCatalogue(kArticleRows, 11, "articles", "articles.ans", {"|10|16", "|02|16", 10, 37, 2},
               {"|15|16", "|07|16", 15, 37, 7});
}

void ShowArticle(const std::string& key, const std::string& title, const std::string& author,
                 const std::string& category) {
  const std::string textPath = RunDir + key + ".txt";
  const std::string headerPath = RunDir + key + "_hdr.ans";
  ExtractResource(key, textPath);
  ExtractResource("article_hdr" + App.AsciiSuffix, headerPath);
  SetTextColor(7);
  ClearScreen();
  PlayAnsiFile(headerPath, 1000);
  ScanTemplateFields('!', ' ');
  WriteTemplateField(0, title);
  WriteTemplateField(1, author);
  WriteTemplateField(2, category);
  GotoXY(1, 1);
  ViewFile(textPath, kArticleBand.FirstRow, kArticleBand.LastRow, CurrentViewForm());
  DeleteIfExists(textPath);
  DeleteIfExists(headerPath);
}

}  // namespace vora
