// The viewer's save in the browser: the text is offered as a download.
#pragma once

#include <string>

#include "viewer/viewer.h"

namespace vora {

// The source as plain text (UTF-8, CR LF, colour codes taken out, as
// SaveAsText writes it), offered to the reader's browser as a download under
// the name typed. The browser asks where, or puts it in its downloads folder;
// nothing stays in the page. A name IsSafeSaveName refuses is refused.
SaveResult SaveAsDownload(const std::string& source, const std::string& name);

// What the save window shows under "Saved as" for a download: the name (as
// shown, UTF-8) on lines of its own (the window's lines are 70 characters),
// then what became of it. Portable, so tools that stand in for the page say
// the same words.
std::string OfferedAsDownload(const std::string& shownName);

}  // namespace vora
