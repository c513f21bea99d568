// The parts of the host facility that are the same on every system.
#include "platform/host.h"

namespace kx73 {

std::string absolutePosixPath(std::string_view path, std::string_view currentDirectory) {
  std::string joined;
  if ((path.empty() || path.front() != '/') && !currentDirectory.empty()) {
    joined.append(currentDirectory).append("/");
  }
  joined.append(path);
  // Components, without the empty ones of "//" and the "." ones; ".." stays,
  // since a link may stand before it.
  std::string out;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (component.empty() || component == ".") continue;
    if (!out.empty() || joined.front() == '/') out += '/';  // joined is not empty here
    out.append(component);
  }
  if (out.empty()) return !joined.empty() && joined.front() == '/' ? "/" : ".";
  return out;
}

}  // namespace kx73
