// Routines over short texts: at most 255 code-page-437 bytes, results cut at 255.
// Case folding knows the ASCII letters only.
#pragma once

#include <cstdint>
#include <string>

namespace vora {

inline constexpr std::size_t kShortMax = 255;

// The text cut to 255 bytes.
std::string ShortStr(std::string text);

struct DateTime {
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t Day = 0;
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
};

char LoCase(char ch);
std::string UpperStr(std::string text);
std::string LowerStr(std::string text);
int32_t PosNoCase(const std::string& sub, const std::string& text);  // 1-based, 0 if none
std::string ReplaceText(std::string text, const std::string& find, const std::string& repl);
// The separator that ends a folder's path: '\\' on Windows, '/' elsewhere.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif
// Ends the path in kPathSeparator (a path that ends in '/' already does).
std::string AddSlash(std::string path);
std::string RepeatChar(char ch, uint8_t count);
std::string PadRight(std::string text, uint8_t width, char ch);
std::string PadLeft(std::string text, uint8_t width, char ch);
std::string PadCenter(std::string text, uint8_t width, char ch);
std::string StripPipe(const std::string& text);
uint8_t VisibleLength(std::string text);
uint8_t CodedWidth(const std::string& text, uint8_t width);
std::string AttrToPipe(uint8_t attr);
int32_t StrToInt(const std::string& text);
std::string IntToStr(int32_t n);
std::string TwoDigits(int32_t n);
void GetDateTime(DateTime& record);
std::string FormatDate(const DateTime& record, const std::string& mask);

}  // namespace vora
