#include "app/catalogues.h"

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/issue.h"
#include "app/menu_keys.h"
#include "app/resources.h"
#include "app/view_bands.h"
#include "app/wipes.h"
#include "text/console_helpers.h"
#include "text/strings.h"
#include "ui/light_bar.h"
#include "viewer/viewer.h"

namespace vora {

namespace {

// The reader's form (the A key switches it) decides the viewer's bar too.
ViewForm CurrentViewForm() {
  return App.AsciiSuffix.empty() ? ViewForm::Block : ViewForm::Ascii;
}

bool AsciiForm() {
  return !App.AsciiSuffix.empty();
}

}  // namespace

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
void ShowPage(const IssuePage& page, const std::string& headerFile, const std::string& textFile) {
  const std::string headerPath = RunDir + headerFile;
  const std::string textPath = RunDir + textFile;
  ExtractResource(page.Header.For(AsciiForm()), headerPath);
  ExtractResource(page.Text.Resource, textPath);
  SetTextColor(7);
  ClearScreen();
  PlayAnsiFile(headerPath, App.Pace);
  ViewFile(textPath, kPageBand.FirstRow, kPageBand.LastRow, CurrentViewForm());
  DeleteIfExists(headerPath);
  DeleteIfExists(textPath);
}

void RunCatalogue(const IssueCatalogue& cat, const std::string& backgroundFile) {
  TBar bar;
  for (const CatalogueEntry& row : cat.Rows) bar.AddItem(row.MenuText);
  bar.AddItem(cat.BackText);
  // The form is chosen from the setting at entry; the open catalogue keeps it.
  const bool ascii = AsciiForm();
  const BarLook& look = ascii ? cat.Ascii : cat.Block;
  bar.HighlightCodes = look.Highlight;
  bar.NormalCodes = look.Normal;
  bar.WaveLowerAttr = look.Wave;
  bar.WaveUpperAttr = look.Wave;
  bar.ShowArrows = true;
  bar.ArrowsX = look.ArrowsX;
  bar.ArrowsY = cat.ArrowsY;
  bar.ArrowsAttr = look.ArrowsAttr;
  bar.OnKey = MenuKeyHandler();

  const std::string path = RunDir + backgroundFile;
  ExtractResource(cat.Background.For(ascii), path);
  App.BackgroundFile = path;

  int32_t start = 0;
  for (;;) {
    TransitionEffect();
    PlayAnsiFile(App.BackgroundFile, 1000);
    if (bar.Run(cat.Place.X, cat.Place.Y, cat.Place.Width, cat.Place.Rows, start) == kBarEscape) {
      break;
    }
    start = bar.Current;
    if (bar.Current < 0 || static_cast<std::size_t>(bar.Current) >= cat.Rows.size()) break;
    const CatalogueEntry& row = cat.Rows[static_cast<std::size_t>(bar.Current)];
    ShowArticle(row.Key, row.Title, row.Author, row.Category, cat.Header.For(AsciiForm()));
  }
}

}  // namespace

void ShowEditorial() {
  ShowPage(CurrentIssue().Editorial, "edit.ans", "editorial.txt");
}

void ShowAbout() {
  ShowPage(CurrentIssue().About, "about.ans", "about.txt");
}

void TutorialsMenu() {
  RunCatalogue(CurrentIssue().Tutorials, "tutors.ans");
}

void ArticlesMenu() {
  RunCatalogue(CurrentIssue().Articles, "articles.ans");
}

void ShowArticle(const std::string& key, const std::string& title, const std::string& author,
                 const std::string& category, const std::string& header) {
  const std::string textPath = RunDir + key + ".txt";
  const std::string headerPath = RunDir + key + "_hdr.ans";
  ExtractResource(key, textPath);
  ExtractResource(header, headerPath);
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
