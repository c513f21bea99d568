// macOS: extended attributes and the ACL copied together by fcopyfile;
// nanosecond times in st_mtimespec. Not built or tested on this project's
// machines (see doc/saving.md).
#include <copyfile.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix_io.h"
#include "platform/posix_system.h"

namespace kx73 {

ModifiedTime modifiedTime(const struct stat& st) { return {st.st_mtimespec.tv_sec, st.st_mtimespec.tv_nsec}; }

int copyExtendedAttributes(const std::string& from, int fd) {
  Descriptor source(openFile(from, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
  if (source.get() < 0) return errno;
  if (::fcopyfile(source.get(), fd, nullptr, COPYFILE_ACL | COPYFILE_XATTR) != 0)
    return errno == ENOTSUP ? 0 : errno;
  return 0;
}

}  // namespace kx73
