// Reading issue.toml into an Issue. Every value is checked where it is read,
// and every problem is kept with the line it stands on, so that a maker sees all
// of them at once rather than the first.
#include "app/issue.h"

#include <cstdio>
#include <initializer_list>
#include <set>
#include <string_view>

#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include "console/tables/cp437.h"

namespace vora {

namespace {

constexpr std::size_t kShortText = 255;

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

class Reader {
 public:
  Reader(const std::string& file, std::vector<IssueProblem>& problems)
      : file_(file), problems_(problems) {}

  void Problem(int line, const std::string& what) {
    problems_.push_back(IssueProblem{file_, line < 1 ? 1 : line, what});
  }

  static int LineOf(const toml::node& n) { return static_cast<int>(n.source().begin.line); }

  // Reports every key of t that is not one of allowed.
  void Keys(const toml::table& t, std::initializer_list<std::string_view> allowed,
            const std::string& where) {
    for (auto&& [key, value] : t) {
      bool known = false;
      for (std::string_view a : allowed) known = known || key.str() == a;
      if (!known) {
        Problem(static_cast<int>(key.source().begin.line),
                "unknown key \"" + std::string(key.str()) + "\" in " + where);
      }
    }
  }

  const toml::table* Table(const toml::table& t, std::string_view key, const std::string& where,
                           bool required) {
    const toml::node* n = t.get(key);
    if (n == nullptr) {
      if (required) Problem(LineOf(t), where + " has no " + std::string(key));
      return nullptr;
    }
    if (!n->is_table()) {
      Problem(LineOf(*n), where + "." + std::string(key) + " must be a table");
      return nullptr;
    }
    return n->as_table();
  }

  const toml::array* Array(const toml::table& t, std::string_view key, const std::string& where,
                           bool required) {
    const toml::node* n = t.get(key);
    if (n == nullptr) {
      if (required) Problem(LineOf(t), where + " has no " + std::string(key));
      return nullptr;
    }
    if (!n->is_array()) {
      Problem(LineOf(*n), where + "." + std::string(key) + " must be a list");
      return nullptr;
    }
    return n->as_array();
  }

  // A text the magazine shows: UTF-8 in the file, code page 437 on the screen.
  bool Text(const toml::node& n, const std::string& name, std::string& out) {
    if (!n.is_string()) {
      Problem(LineOf(n), name + " must be a text in double quotes");
      return false;
    }
    const std::string& utf8 = n.as_string()->get();
    std::string cp437;
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
      char32_t cp = 0;
      std::size_t length = 1;
      const Utf8Status s = DecodeUtf8(p + i, utf8.size() - i, cp, length);
      const int byte = s == Utf8Status::Ok ? UnicodeToCp437(cp) : -1;
      if (byte <= 0 || cp < 32 || cp == 127) {
        Problem(LineOf(n), name + " holds a character code page 437 cannot show or a control");
        return false;
      }
      cp437 += static_cast<char>(byte);
      i += length;
    }
    if (cp437.size() > kShortText) {
      Problem(LineOf(n), name + " is longer than 255 characters");
      return false;
    }
    out = cp437;
    return true;
  }

  bool Str(const toml::table& t, std::string_view key, const std::string& where, bool required,
           std::string& out) {
    const toml::node* n = t.get(key);
    if (n == nullptr) {
      if (required) Problem(LineOf(t), where + " has no " + std::string(key));
      return false;
    }
    return Text(*n, where + "." + std::string(key), out);
  }

  template <typename T>
  bool Int(const toml::table& t, std::string_view key, const std::string& where, int64_t lo,
           int64_t hi, T& out) {
    const toml::node* n = t.get(key);
    if (n == nullptr) return false;
    const std::string name = where + "." + std::string(key);
    if (!n->is_integer()) {
      Problem(LineOf(*n), name + " must be a whole number");
      return false;
    }
    const int64_t v = n->as_integer()->get();
    if (v < lo || v > hi) {
      Problem(LineOf(*n),
              name + " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
      return false;
    }
    out = static_cast<T>(v);
    return true;
  }

  // A file named relative to the issue folder. Refused: an absolute path, a
  // drive letter, a backslash, an empty part, "." or "..", and any character
  // outside letters, digits, '.', '_', '-' and '/' (the name becomes a resource
  // name and a part of temporary file names, on every platform).
  bool FileName(const toml::node& n, const std::string& name, IssueFile& out) {
    if (!n.is_string()) {
      Problem(LineOf(n), name + " must be a file name in double quotes");
      return false;
    }
    const std::string& path = n.as_string()->get();
    const int line = LineOf(n);
    if (path.empty()) {
      Problem(line, name + " is empty");
      return false;
    }
    if (path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':')) {
      Problem(line, name + " \"" + path +
                        "\" is an absolute path: files must be inside the issue folder");
      return false;
    }
    for (char c : path) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-' || c == '/';
      if (!ok) {
        Problem(line, name + " \"" + path +
                          "\" holds a character other than letters, digits, . _ - and /");
        return false;
      }
    }
    std::size_t start = 0;
    std::string last;
    while (start <= path.size()) {
      std::size_t slash = path.find('/', start);
      if (slash == std::string::npos) slash = path.size();
      const std::string part = path.substr(start, slash - start);
      if (part.empty() || part == "." || part == "..") {
        Problem(line, name + " \"" + path + "\" leaves the issue folder or has an empty part");
        return false;
      }
      last = part;
      start = slash + 1;
    }
    const std::size_t dot = last.find('.');
    const std::string stem = last.substr(0, dot);
    if (stem.empty() || stem.size() > 40) {
      Problem(line,
              name + " \"" + path + "\" needs a name of 1 to 40 characters before its extension");
      return false;
    }
    out.Path = path;
    out.Resource = Lower(stem);
    out.Line = line;
    return true;
  }

  bool File(const toml::table& t, std::string_view key, const std::string& where, bool required,
            IssueFile& out) {
    const toml::node* n = t.get(key);
    if (n == nullptr) {
      if (required) Problem(LineOf(t), where + " has no " + std::string(key));
      return false;
    }
    return FileName(*n, where + "." + std::string(key), out);
  }

  // A screen: one file for both forms, or { block = "...", ascii = "..." }.
  bool Screen(const toml::table& t, std::string_view key, const std::string& where,
              IssueScreen& out) {
    const toml::node* n = t.get(key);
    const std::string name = where + "." + std::string(key);
    if (n == nullptr) {
      Problem(LineOf(t), where + " has no " + std::string(key));
      return false;
    }
    if (n->is_string()) return FileName(*n, name, out.Block);
    if (!n->is_table()) {
      Problem(LineOf(*n), name + " must be a file name or { block = ..., ascii = ... }");
      return false;
    }
    const toml::table& s = *n->as_table();
    Keys(s, {"block", "ascii"}, name);
    bool ok = File(s, "block", name, true, out.Block);
    if (s.get("ascii") != nullptr) ok = File(s, "ascii", name, false, out.Ascii) && ok;
    return ok;
  }

  void Place(const toml::table& t, const std::string& where, MenuPlace& out) {
    const toml::table* p = Table(t, "place", where, false);
    if (p == nullptr) return;
    const std::string name = where + ".place";
    Keys(*p, {"x", "y", "width", "rows"}, name);
    Int(*p, "x", name, 1, 80, out.X);
    Int(*p, "y", name, 1, 25, out.Y);
    Int(*p, "width", name, 1, 80, out.Width);
    Int(*p, "rows", name, 1, 25, out.Rows);
    if (out.X + out.Width - 1 > 80) Problem(LineOf(*p), name + " reaches past column 80");
    if (out.Y + out.Rows - 1 > 25) Problem(LineOf(*p), name + " reaches past row 25");
  }

  void Look(const toml::table& t, std::string_view key, const std::string& where, bool arrows,
            BarLook& out) {
    const toml::table* l = Table(t, key, where, false);
    if (l == nullptr) return;
    const std::string name = where + "." + std::string(key);
    if (arrows) {
      Keys(*l, {"highlight", "normal", "wave", "arrows_x", "arrows_attr"}, name);
    } else {
      Keys(*l, {"highlight", "normal", "wave"}, name);
    }
    Str(*l, "highlight", name, false, out.Highlight);
    Str(*l, "normal", name, false, out.Normal);
    Int(*l, "wave", name, 0, 255, out.Wave);
    if (arrows) {
      Int(*l, "arrows_x", name, 1, 80, out.ArrowsX);
      Int(*l, "arrows_attr", name, 0, 255, out.ArrowsAttr);
    }
  }

  void Lines(const toml::table& t, std::string_view key, const std::string& where,
             std::vector<std::string>& out) {
    const toml::array* a = Array(t, key, where, true);
    if (a == nullptr) return;
    const std::string name = where + "." + std::string(key);
    for (const toml::node& n : *a) {
      std::string line;
      if (Text(n, name, line)) {
        if (line.size() > 79) Problem(LineOf(n), name + " has a line wider than 79 columns");
        out.push_back(line);
      }
    }
  }

 private:
  std::string file_;
  std::vector<IssueProblem>& problems_;
};

void ReadPage(Reader& r, const toml::table& root, std::string_view key, IssuePage& page) {
  const std::string where(key);
  const toml::table* t = r.Table(root, key, "the issue", true);
  if (t == nullptr) return;
  r.Keys(*t, {"header", "text"}, where);
  r.Screen(*t, "header", where, page.Header);
  r.File(*t, "text", where, true, page.Text);
}

void ReadCatalogue(Reader& r, const toml::table& root, std::string_view key, IssueCatalogue& cat) {
  const std::string where(key);
  const toml::table* t = r.Table(root, key, "the issue", true);
  if (t == nullptr) return;
  r.Keys(*t, {"background", "header", "place", "arrows_y", "block", "ascii", "back", "rows"},
         where);
  r.Screen(*t, "background", where, cat.Background);
  r.Screen(*t, "header", where, cat.Header);
  r.Place(*t, where, cat.Place);
  r.Int(*t, "arrows_y", where, 1, 25, cat.ArrowsY);
  r.Look(*t, "block", where, true, cat.Block);
  r.Look(*t, "ascii", where, true, cat.Ascii);
  r.Str(*t, "back", where, false, cat.BackText);
  const toml::array* rows = r.Array(*t, "rows", where, true);
  if (rows == nullptr) return;
  std::set<std::string> keys;
  for (const toml::node& n : *rows) {
    const std::string name = where + ".rows";
    if (!n.is_table()) {
      r.Problem(Reader::LineOf(n), name + " holds rows as { menu = ..., key = ..., ... }");
      continue;
    }
    const toml::table& row = *n.as_table();
    CatalogueEntry e;
    e.Line = Reader::LineOf(row);
    r.Keys(row, {"menu", "key", "text", "title", "author", "category"}, "a row of " + where);
    r.Str(row, "menu", name, true, e.MenuText);
    r.Str(row, "title", name, true, e.Title);
    r.Str(row, "author", name, false, e.Author);
    r.Str(row, "category", name, false, e.Category);
    const toml::node* k = row.get("key");
    if (k == nullptr) {
      r.Problem(e.Line, "a row of " + where + " has no key");
    } else if (r.Text(*k, name + ".key", e.Key)) {
      // The key names the article's temporary files: a plain name.
      bool plain = !e.Key.empty() && e.Key.size() <= 40;
      for (char c : e.Key) {
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-');
      }
      if (!plain) {
        r.Problem(Reader::LineOf(*k),
                  "key \"" + e.Key + "\" must be 1 to 40 lower-case letters, digits, _ or -");
        e.Key.clear();  // names no file, not even the default one
      } else if (!keys.insert(e.Key).second) {
        r.Problem(Reader::LineOf(*k), "key \"" + e.Key + "\" is used twice in " + where);
      }
    }
    if (row.get("text") != nullptr) {
      r.File(row, "text", name, false, e.Text);
    } else if (!e.Key.empty()) {
      e.Text = IssueFile{e.Key + ".txt", e.Key, e.Line};
    }
    if (!e.Text.Resource.empty() && e.Text.Resource != e.Key) {
      r.Problem(e.Text.Line, "the text of key \"" + e.Key + "\" must be named " + e.Key +
                                 " (with any extension)");
    }
    cat.Rows.push_back(e);
  }
  if (cat.Rows.empty()) r.Problem(Reader::LineOf(*rows), where + " has no rows");
}

void ReadTracks(Reader& r, const toml::table& root, IssueTracks& tracks) {
  const toml::table* t = r.Table(root, "tracks", "the issue", true);
  if (t == nullptr) return;
  r.Keys(*t, {"place", "look", "close", "list"}, "tracks");
  r.Place(*t, "tracks", tracks.Place);
  r.Look(*t, "look", "tracks", false, tracks.Look);
  r.Str(*t, "close", "tracks", false, tracks.CloseText);
  const toml::array* list = r.Array(*t, "list", "tracks", true);
  if (list == nullptr) return;
  for (const toml::node& n : *list) {
    if (!n.is_table()) {
      r.Problem(Reader::LineOf(n), "tracks.list holds tracks as { title = ..., module = ... }");
      continue;
    }
    const toml::table& tr = *n.as_table();
    IssueTrack track;
    track.Line = Reader::LineOf(tr);
    r.Keys(tr, {"title", "module", "size_kb", "time"}, "a track");
    r.Str(tr, "title", "tracks.list", true, track.Title);
    if (track.Title.size() > 23) {
      r.Problem(track.Line, "a track's title \"" + track.Title + "\" is longer than 23 characters");
    }
    r.File(tr, "module", "tracks.list", true, track.Module);
    r.Int(tr, "size_kb", "tracks.list", 0, 999, track.SizeKb);
    if (r.Str(tr, "time", "tracks.list", false, track.Time) && track.Time.size() > 8) {
      r.Problem(track.Line, "a track's time \"" + track.Time + "\" is longer than 8 characters");
    }
    tracks.List.push_back(track);
  }
  if (tracks.List.empty()) r.Problem(Reader::LineOf(*list), "tracks.list has no tracks");
}

void ReadMainMenu(Reader& r, const toml::table& root, Issue& issue) {
  const toml::table* t = r.Table(root, "main_menu", "the issue", true);
  if (t == nullptr) return;
  r.Keys(*t, {"background", "place", "block", "ascii", "items"}, "main_menu");
  r.Screen(*t, "background", "main_menu", issue.MainBackground);
  r.Place(*t, "main_menu", issue.MainPlace);
  r.Look(*t, "block", "main_menu", false, issue.MainBlock);
  r.Look(*t, "ascii", "main_menu", false, issue.MainAscii);
  const toml::array* items = r.Array(*t, "items", "main_menu", true);
  if (items == nullptr) return;
  bool exit = false;
  for (const toml::node& n : *items) {
    if (!n.is_table()) {
      r.Problem(Reader::LineOf(n), "main_menu.items holds rows as { text = ..., opens = ... }");
      continue;
    }
    const toml::table& it = *n.as_table();
    MainMenuItem item;
    r.Keys(it, {"text", "opens"}, "a main menu row");
    r.Str(it, "text", "main_menu.items", true, item.Text);
    std::string opens;
    if (r.Str(it, "opens", "main_menu.items", true, opens)) {
      static const std::pair<const char*, MainAction> kActions[] = {
          {"editorial", MainAction::Editorial},
          {"articles", MainAction::Articles},
          {"tutorials", MainAction::Tutorials},
          {"about", MainAction::About},
          {"exit", MainAction::Exit}};
      bool found = false;
      for (const auto& [word, action] : kActions) {
        if (opens == word) {
          item.Opens = action;
          found = true;
        }
      }
      if (!found) {
        r.Problem(Reader::LineOf(it), "opens = \"" + opens +
                                          "\": a row opens editorial, articles, tutorials, "
                                          "about or exit");
      }
      exit = exit || (found && item.Opens == MainAction::Exit);
    }
    issue.MainItems.push_back(item);
  }
  if (!exit) r.Problem(Reader::LineOf(*items), "main_menu.items has no row that opens exit");
}

// A multi-line string may end in up to two quotes of its own before its
// closing three ("""a"""" is the text a"): how many follow the three at at.
std::size_t CloseQuotes(const std::string& s, std::size_t at, char quote) {
  std::size_t extra = 0;
  while (extra < 2 && at + 1 + extra < s.size() && s[at + 1 + extra] == quote) ++extra;
  return extra;
}

// The description as toml++ is given it: nothing but ASCII. toml++ 3.3
// (Debian 12's) runs into __builtin_unreachable on some characters beyond
// ASCII (U+00A1 to U+0499 among them) where it looks for white space, which an
// invalid document can make it do anywhere. So a character beyond ASCII in a
// double-quoted text becomes its \u escape (the same text), one in a comment a
// '?', and one anywhere else (outside quotes, in a single-quoted text, after a
// backslash) is refused: line is set to where, and "" returned. Line ends stay
// as they are, so toml++'s lines are the file's.
std::string AsciiForParser(const std::string& s, int& line, std::string& why) {
  enum class In { Code, Comment, Basic, Literal, MultiBasic, MultiLiteral };
  In in = In::Code;
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  line = 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool high = static_cast<unsigned char>(c) >= 128;
    const bool three = i + 2 < s.size() && s[i + 1] == c && s[i + 2] == c;
    if (c == '\n') {
      ++line;
      if (in != In::MultiBasic && in != In::MultiLiteral) in = In::Code;
      out += c;
      continue;
    }
    if (high && in == In::Comment) {
      out += '?';
      continue;
    }
    if (high && (in == In::Basic || in == In::MultiBasic)) {
      char32_t cp = 0;
      std::size_t length = 1;
      if (DecodeUtf8(reinterpret_cast<const uint8_t*>(s.data()) + i, s.size() - i, cp, length) !=
          Utf8Status::Ok) {
        why = "a text that is not UTF-8";
        return std::string();
      }
      char escape[16];
      std::snprintf(escape, sizeof escape, cp > 0xFFFF ? "\\U%08X" : "\\u%04X",
                    static_cast<unsigned>(cp));
      out += escape;
      i += length - 1;
      continue;
    }
    if (high) {
      why = in == In::Code ? "a character other than ASCII outside quotes (only texts and "
                             "comments may hold one)"
                           : "a character other than ASCII in single quotes (use double quotes)";
      return std::string();
    }
    out += c;
    switch (in) {
      case In::Code:
        if (c == '#') in = In::Comment;
        if (c == '"') in = three ? In::MultiBasic : In::Basic;
        if (c == '\'') in = three ? In::MultiLiteral : In::Literal;
        if (three && (c == '"' || c == '\'')) {
          out.append(2, c);
          i += 2;
        }
        break;
      case In::Comment:
        break;
      case In::Basic:
      case In::MultiBasic:
        if (c == '\\' && i + 1 < s.size() && s[i + 1] != '\n') {
          if (static_cast<unsigned char>(s[i + 1]) >= 128) {
            why = "a backslash before a character other than ASCII";
            return std::string();
          }
          out += s[++i];
        } else if (c == '"' && (in == In::Basic || three)) {
          if (in == In::MultiBasic) {
            const std::size_t n = 2 + CloseQuotes(s, i + 2, c);
            out.append(n, c);
            i += n;
          }
          in = In::Code;
        }
        break;
      case In::Literal:
      case In::MultiLiteral:
        if (c == '\'' && (in == In::Literal || three)) {
          if (in == In::MultiLiteral) {
            const std::size_t n = 2 + CloseQuotes(s, i + 2, c);
            out.append(n, c);
            i += n;
          }
          in = In::Code;
        }
        break;
    }
  }
  return out;
}

}  // namespace

std::vector<const IssueFile*> Issue::Files() const {
  std::vector<const IssueFile*> files;
  auto screen = [&](const IssueScreen& s) {
    files.push_back(&s.Block);
    if (!s.Ascii.Path.empty()) files.push_back(&s.Ascii);
  };
  screen(Logo);
  screen(Help);
  screen(MainBackground);
  for (const IssuePage* p : {&Editorial, &About}) {
    screen(p->Header);
    files.push_back(&p->Text);
  }
  for (const IssueCatalogue* c : {&Tutorials, &Articles}) {
    screen(c->Background);
    screen(c->Header);
    for (const CatalogueEntry& e : c->Rows) files.push_back(&e.Text);
  }
  for (const IssueTrack& t : Tracks.List) files.push_back(&t.Module);
  // A reference the reading refused leaves an empty entry behind.
  std::vector<const IssueFile*> named;
  for (const IssueFile* f : files) {
    if (!f->Path.empty()) named.push_back(f);
  }
  return named;
}

Issue ParseIssue(const std::string& text, const std::string& fileName,
                 std::vector<IssueProblem>& problems) {
  Issue issue;
  Reader r(fileName, problems);
  int badLine = 0;
  std::string why;
  const std::string ascii = AsciiForParser(text, badLine, why);
  if (!why.empty()) {
    r.Problem(badLine, why);
    return issue;
  }
  toml::parse_result parsed = toml::parse(std::string_view(ascii), fileName);
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    r.Problem(static_cast<int>(e.source().begin.line), std::string(e.description()));
    return issue;
  }
  const toml::table& root = parsed.table();
  r.Keys(root,
         {"issue", "logo", "help", "main_menu", "editorial", "about", "tutorials", "articles",
          "tracks", "texts"},
         "the issue");
  if (const toml::table* t = r.Table(root, "issue", "the issue", false)) {
    r.Keys(*t, {"name"}, "issue");
    r.Str(*t, "name", "issue", false, issue.Name);
  }
  if (const toml::table* t = r.Table(root, "logo", "the issue", true)) {
    r.Keys(*t, {"screen", "credit"}, "logo");
    r.Screen(*t, "screen", "logo", issue.Logo);
    r.Str(*t, "credit", "logo", false, issue.LogoCredit);
    if (issue.LogoCredit.size() > 78) {
      r.Problem(Reader::LineOf(*t), "logo.credit is wider than the 78 columns it has");
    }
  }
  if (const toml::table* t = r.Table(root, "help", "the issue", true)) {
    r.Keys(*t, {"screen"}, "help");
    r.Screen(*t, "screen", "help", issue.Help);
  }
  ReadMainMenu(r, root, issue);
  ReadPage(r, root, "editorial", issue.Editorial);
  ReadPage(r, root, "about", issue.About);
  ReadCatalogue(r, root, "tutorials", issue.Tutorials);
  ReadCatalogue(r, root, "articles", issue.Articles);
  ReadTracks(r, root, issue.Tracks);
  if (const toml::table* t = r.Table(root, "texts", "the issue", true)) {
    r.Keys(*t, {"usage", "exit_banner"}, "texts");
    r.Lines(*t, "usage", "texts", issue.UsageLines);
    r.Lines(*t, "exit_banner", "texts", issue.BannerLines);
  }
  // Two files with one name (folders and extensions aside) would be one resource.
  std::vector<const IssueFile*> files = issue.Files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (files[i]->Resource == files[j]->Resource && files[i]->Path != files[j]->Path) {
        r.Problem(files[i]->Line, "\"" + files[i]->Path + "\" and \"" + files[j]->Path +
                                      "\" (line " + std::to_string(files[j]->Line) +
                                      ") have the same name before the extension");
        break;
      }
    }
  }
  return issue;
}

std::string TrackRowText(const IssueTrack& track, int sizeKb) {
  std::string row = track.Title;
  if (row.size() < 25) row.resize(25, ' ');
  char size[16];
  std::snprintf(size, sizeof size, "- %3dkb", sizeKb < 0 ? 0 : sizeKb);
  row += size;
  if (!track.Time.empty()) row += "  - " + track.Time;
  return row;
}

std::string FormatProblems(const std::vector<IssueProblem>& problems) {
  std::string out;
  for (const IssueProblem& p : problems) {
    out += p.File + ":" + std::to_string(p.Line) + ": " + p.What + "\n";
  }
  return out;
}

}  // namespace vora
