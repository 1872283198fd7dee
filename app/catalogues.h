// The articles and tutorials catalogues, the article display with its header
// fields, and the editorial and about pages.
#pragma once

#include <cstdint>
#include <string>

namespace vora {

void ShowEditorial();
void ShowAbout();
void TutorialsMenu();
void ArticlesMenu();
void ShowArticle(const std::string& key, const std::string& title, const std::string& author,
                 const std::string& category);
void ScanTemplateFields(char marker, char replacement);
void WriteTemplateField(uint8_t field, const std::string& text);
void ClearTemplateFields();

// Never assigned: fields are filled with NUL, which shows as an empty cell.
extern char FieldFillChar;

struct CatalogueRow {
  const char* MenuText;
  const char* Key;  // nullptr for the row that leaves the catalogue
  const char* Title;
  const char* Author;
  const char* Category;
};
extern const CatalogueRow kTutorialRows[10];
extern const CatalogueRow kArticleRows[11];

}  // namespace vora
