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

}  // namespace vora
