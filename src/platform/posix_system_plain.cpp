// Any other POSIX system: no extended attributes are copied (the save keeps
// the mode and the owner itself), and the modification time is the
// POSIX.1-2008 st_mtim.
#include <sys/stat.h>

#include "platform/posix_system.h"

namespace kx73 {

ModifiedTime modifiedTime(const struct stat& st) { return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec}; }

int copyExtendedAttributes(const std::string&, int) { return 0; }

}  // namespace kx73
