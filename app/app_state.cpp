#include "app/app_state.h"

std::string AsciiSuffix;
bool Silent = false;
bool MusicFailed = false;
bool MusicPlaying = false;
int32_t Pace = 30;
bool InTracksMenu = false;
std::string BackgroundFile;
std::string MusicFile;
std::string LibraryFile;
std::vector<TCoord> TemplateFields;
