#include "log_platform.h"

namespace vurer {

bool MakeFolders(const std::string& path) noexcept {
  if (path.empty()) return true;
  try {
    // Every prefix that ends just before a separator is a parent; a drive or a root (an empty
    // or "C:" prefix) is never made.
    for (std::size_t i = 1; i < path.size(); ++i) {
      if (!IsPathSeparator(path[i]) || IsPathSeparator(path[i - 1])) continue;
      const std::string parent = path.substr(0, i);
      if (parent.back() == ':') continue;
      MakeOneFolder(parent);
    }
    return MakeOneFolder(path);
  } catch (...) {
    return false;
  }
}

}  // namespace vurer
