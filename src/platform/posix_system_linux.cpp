// Linux: extended attributes through the l*xattr calls (the ACL is the
// attribute system.posix_acl_access), nanosecond times in st_mtim.
#include "platform/posix_system_linux.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix_system.h"

namespace kx73 {
namespace {

// Reads what `call` gives into `out`: its size first, then the bytes, again
// while it grew in between (ERANGE), a bounded number of times. The size
// read, or -1 with errno set.
template <class Call>
ssize_t readSized(std::vector<char>& out, Call call) {
  for (int attempt = 0; attempt < attributeReadAttempts; ++attempt) {
    ssize_t size = call(nullptr, 0);
    if (size <= 0) return size;
    out.resize(static_cast<std::size_t>(size));
    size = call(out.data(), out.size());
    if (size >= 0) {
      out.resize(static_cast<std::size_t>(size));
      return size;
    }
    if (errno != ERANGE) return -1;
  }
  errno = ERANGE;
  return -1;
}

}  // namespace

LinuxAttributeCalls& linuxAttributeCalls() {
  static LinuxAttributeCalls calls{::llistxattr, ::lgetxattr, ::fsetxattr};
  return calls;
}

ModifiedTime modifiedTime(const struct stat& st) { return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec}; }

int copyExtendedAttributes(const std::string& from, int fd) {
  const LinuxAttributeCalls& calls = linuxAttributeCalls();
  std::vector<char> names;
  const ssize_t listed =
      readSized(names, [&](char* data, std::size_t size) { return calls.list(from.c_str(), data, size); });
  if (listed < 0) return (errno == ENOTSUP || errno == ENOSYS) ? 0 : errno;
  std::vector<char> value;
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.data() + at);
    at += name.size() + 1;
    const ssize_t size = readSized(value, [&](char* data, std::size_t room) {
      return calls.get(from.c_str(), name.c_str(), data, room);
    });
    if (size < 0) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return errno;
    }
    if (size == 0) value.clear();
    if (calls.set(fd, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
  }
  return 0;
}

}  // namespace kx73
