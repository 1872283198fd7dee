// The article viewer: renders a text file into a document, pages through it in
// a band of screen rows with a progress bar under it, shows a help window and
// saves the text without its colour codes into the program directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "viewer/document.h"

namespace vora {

// Look of the progress bar.
struct BarStyle {
  uint8_t BarWidth = 35;
  uint8_t RestChar = 223;
  uint8_t RestAttr = 8;
  uint8_t DoneChar = 223;
  uint8_t DoneAttr = 7;
};

// The block-graphics and the plain-ASCII bar.
BarStyle BlockBarStyle();
BarStyle AsciiBarStyle();

// Which of the two bars a view draws.
enum class ViewForm { Block, Ascii };

// State of one view.
struct TViewState {
  std::string FileName;
  uint8_t FirstRow = 7;
  uint8_t LastRow = 22;
  std::unique_ptr<TMsgBaseAnsi> Doc;
  int32_t TopLine = 1;
  int32_t PageHeight = 16;  // every scrolling rule uses 16, whatever the band's height
  int16_t Percent = 0;
  bool Done = false;
  BarStyle Bar;
};

// Shows the file in screen rows firstRow..lastRow until the reader leaves; the
// screen is not cleared. A file that does not exist draws nothing. Ends with the
// cursor at column 1, row 25.
void ViewFile(const std::string& fileName, uint8_t firstRow, uint8_t lastRow,
              ViewForm form = ViewForm::Block);

// Redraws the band from TopLine and the bar in row 23 (columns 37 to 71); sets Percent.
void DrawPage(TViewState& view);

// The pipe-coded bar text for shown of total lines; percent gets the share shown.
std::string BuildProgressBar(const BarStyle& style, int32_t shown, int32_t total, int16_t& percent);

// True when name can be a file inside the save folder: not empty nor only blanks,
// no '/', not "." or "..", no control character (below 32, or 127).
bool IsSafeSaveName(const std::string& name);

// The code-page-437 text with every byte from 128 up as its glyph in UTF-8.
std::string Cp437ToUtf8(const std::string& text);
// The UTF-8 text in code page 437 for the screen; what it cannot show becomes '?'.
std::string Utf8ToCp437(const std::string& text);

struct SaveResult {
  bool Saved = false;
  std::string Path;   // the full path of the file written (or tried)
  std::string Error;  // why nothing was written: the path and the reason
  // Where the save went elsewhere (to a remote caller): the window's title
  // and its text (code page 437), in place of the path or the error.
  std::string Heading;
  std::string Message;
};

// The sentence that refuses a name IsSafeSaveName does not take (the name in
// UTF-8 when utf8).
std::string SaveNameRefusal(const std::string& name, bool utf8);

// The save step of the viewer: the source saved as plain text under name (typed
// in code page 437; the file named in UTF-8 in a UTF-8 locale and always on
// Windows) in the program directory, or in the working directory when the
// program directory refuses new files; the text in UTF-8 in a UTF-8 locale and
// in code page 437 otherwise. A name that is not
// safe is refused; nothing is written then.
SaveResult SaveArticleAs(const std::string& source, const std::string& name);
// SaveArticleAs(...).Saved.
bool SaveArticle(const std::string& source, const std::string& name);

// Where the viewer's save goes when it is not a file on this machine: in a
// remote session (a door, SSH) it is sent to the caller's terminal, in the
// browser it is offered as a download. The delivery gets the source and the
// name typed and says what happened, as SaveArticleAs does. Null (the
// default): SaveArticleAs.
using SaveDelivery = SaveResult (*)(const std::string& source, const std::string& name);
void SetSaveDelivery(SaveDelivery delivery);

// Copies source to a new file target as plain text: each line cut to 255
// characters, without pipe codes and colour sequences, ending in CR LF; with
// utf8 the bytes from 128 up are written as their glyphs in UTF-8. An existing
// target (file, directory or link) is never touched. When the target cannot be
// created or fully written, nothing is left behind, the result is false and
// *error (when given) holds the errno value (EEXIST for an existing target).
// blockSize: the bytes read at a time and gathered before a write (clamped to 1
// to 65536; tests make it small so that short texts cross block boundaries).
inline constexpr std::size_t kSaveBlockSize = 65536;
bool SaveAsText(const std::string& source, const std::string& target, bool utf8 = false,
                int* error = nullptr, std::size_t blockSize = kSaveBlockSize);
// The same copy into out, an open file descriptor that it closes (a file
// made relative to a folder's handle). False with *error set on failure; the
// caller removes the file then.
bool SaveAsTextTo(const std::string& source, int out, bool utf8 = false, int* error = nullptr);

// The text without everything from an ESC through the next "m" (and without the
// rest after an ESC that no "m" follows).
std::string StripAnsiColors(const std::string& text);

// True when the name is an existing file that is not a directory.
bool FileExists(const std::string& name);

}  // namespace vora
