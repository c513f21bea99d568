// FreeBSD: extended attributes of the user and system namespaces through
// extattr_*, the ACL (POSIX.1e or NFSv4) through acl_*; nanosecond times in
// st_mtim. Not built or tested on this project's machines (see
// doc/saving.md).
#include <sys/types.h>
#include <sys/acl.h>
#include <sys/extattr.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix_system.h"

namespace kx73 {
namespace {

constexpr int readAttempts = 16;

// Reads what `call` gives: its size first, then the bytes into one byte
// more than that, again while it grew in between (the call cuts instead of
// failing), a bounded number of times. The size read, or -1 with errno set.
template <class Call>
ssize_t readSized(std::vector<char>& out, Call call) {
  for (int attempt = 0; attempt < readAttempts; ++attempt) {
    const ssize_t size = call(nullptr, 0);
    if (size <= 0) return size;
    out.resize(static_cast<std::size_t>(size) + 1);
    const ssize_t read = call(out.data(), out.size());
    if (read < 0) return -1;
    if (read <= size) {
      out.resize(static_cast<std::size_t>(read));
      return read;
    }
  }
  errno = ERANGE;
  return -1;
}

// One namespace's attributes; the system namespace needs privileges that
// the user may not have, and then has nothing to copy.
int copyNamespace(const std::string& from, int space, int fd) {
  std::vector<char> names;
  const ssize_t listed = readSized(names, [&](char* data, std::size_t size) {
    return ::extattr_list_link(from.c_str(), space, data, size);
  });
  if (listed < 0) return (errno == EOPNOTSUPP || errno == EPERM || errno == ENOTSUP) ? 0 : errno;
  std::vector<char> value;
  // Each name is a length byte and that many bytes, without a terminator.
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t length = static_cast<unsigned char>(names[at]);
    const std::string name(names.data() + at + 1, std::min(length, names.size() - at - 1));
    at += 1 + length;
    const ssize_t size = readSized(value, [&](char* data, std::size_t room) {
      return ::extattr_get_link(from.c_str(), space, name.c_str(), data, room);
    });
    if (size < 0) {
      if (errno == ENOATTR) continue;  // removed meanwhile
      return errno;
    }
    if (size == 0) value.clear();
    if (::extattr_set_fd(fd, space, name.c_str(), value.data(), value.size()) < 0) return errno;
  }
  return 0;
}

// The access ACL of either kind; a file system without ACLs has none.
int copyAcl(const std::string& from, int fd) {
  for (const acl_type_t type : {ACL_TYPE_NFS4, ACL_TYPE_ACCESS}) {
    acl_t acl = ::acl_get_link_np(from.c_str(), type);
    if (acl == nullptr) continue;
    const int result = ::acl_set_fd_np(fd, acl, type) == 0 ? 0 : errno;
    ::acl_free(acl);
    return result;
  }
  return 0;
}

}  // namespace

ModifiedTime modifiedTime(const struct stat& st) { return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec}; }

int copyExtendedAttributes(const std::string& from, int fd) {
  for (const int space : {EXTATTR_NAMESPACE_USER, EXTATTR_NAMESPACE_SYSTEM})
    if (int err = copyNamespace(from, space, fd)) return err;
  return copyAcl(from, fd);
}

}  // namespace kx73
