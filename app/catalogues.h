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
// header: the header screen's resource in the reader's form ("article_hdr" or
// "article_hdr_asc" in the built-in issue).
void ShowArticle(const std::string& key, const std::string& title, const std::string& author,
                 const std::string& category, const std::string& header);
void ScanTemplateFields(char marker, char replacement);
void WriteTemplateField(uint8_t field, const std::string& text);
void ClearTemplateFields();

// Fields are filled with NUL, which shows as an empty cell; nothing changes it.
inline constexpr char FieldFillChar = '\0';

}  // namespace vora
