#include "app/save_download.h"

namespace vora {

std::string OfferedAsDownload(const std::string& shownName) {
  constexpr std::size_t kLine = 70;
  std::string text = shownName;
  if (text.size() % kLine != 0) text.append(kLine - text.size() % kLine, ' ');
  return text + "offered as a download: the browser asks where or puts it in Downloads";
}

}  // namespace vora
