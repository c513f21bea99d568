// The file layer. The editor names its directory as a DOS path (a prefix
// ending in "\"); hostPathIn maps it to a host path once, and everything
// below takes host paths. The save, the look-up and the rescue copy are
// POSIX here; another system replaces the modules behind this header.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.h"
#include "platform/read_bytes.h"

namespace kx73 {

// "\" becomes "/"; an empty prefix names the current directory. Host names
// are in the terminal's encoding: under Shift-JIS a trail byte 0x5C belongs
// to its character and stays.
std::string hostPath(std::string_view dosPath, TerminalEncoding encoding = TerminalEncoding::Utf8);

// The host path of `name` in `dosDirectory` (empty, or ending in the "\"
// that separates it from the name). The directory is mapped without that
// separator, so that a last byte that looks like a Shift-JIS lead byte
// cannot swallow it.
std::string hostPathIn(std::string_view dosDirectory, std::string_view name,
                       TerminalEncoding encoding = TerminalEncoding::Utf8);

// The path of the file of that name in its directory, the last component
// matched case-insensitively; nullopt when there is no regular file (or
// link to one) of that name. Throws FatalError when the path is longer
// than the system takes.
std::optional<std::string> findFile(const std::string& path);
bool fileExists(const std::string& path);

// What a name in a directory was when it was looked at: nothing, a link
// (its own identity and text), and the file it is or leads to (identity,
// number of names, size, modification time). Two stamps are equal when
// nothing changed.
struct FileStamp {
  bool present = false;
  bool isLink = false;
  std::uint64_t entryDevice = 0, entryInode = 0;  // of the name itself
  std::string linkText;
  bool isFile = false;  // a regular file, or a link to one
  std::uint64_t device = 0, inode = 0, links = 0, size = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
  // The same link, leading wherever it now leads.
  bool sameLink(const FileStamp& other) const {
    return isLink && other.isLink && entryDevice == other.entryDevice && entryInode == other.entryInode &&
           linkText == other.linkText;
  }
};
FileStamp stampOf(const std::string& path);

// The most of a file the editor reads. What it writes stays well under 1 MB
// (about 60 kB for full tables); 64 MB leaves room for any file another
// tool may have grown while bounding the memory and time of a load. The
// settings are read only as far as their items go, so a larger file whose
// items come first still loads.
inline constexpr std::uint64_t largestReadableFile = 64u << 20;

// The whole file; `stamp`, when given, receives the stamp of what was read.
// Throws FatalError when it cannot be read or is larger than the limit.
std::string readWholeFile(const std::string& path, FileStamp* stamp = nullptr);

// Appends the file's next bytes to `bytes`, at most `count` of them and at
// least one while the file goes on (a reader must not take a short piece
// for the end); false once the end of the file has been reached, by this
// call (its bytes appended all the same) or an earlier one.
using MoreBytes = std::function<bool(ReadBytes& bytes, std::size_t count)>;

// The file read from its start only as far as `reader` asks: `reader` is
// called once, with a MoreBytes over the file, and what it never asks for
// is never read. The name is opened as it stands, else looked up as
// findFile does; false when it holds no regular file. `stamp`, when given,
// receives the stamp of the file opened, as readWholeFile's does: its whole
// size and time, whatever part was read. Throws FatalError when it cannot
// be read, and when a string the bytes go to would hold more than
// largestReadableFile: the limit is on what a reader keeps, not on the file.
bool readFileInPieces(const std::string& path, const std::function<void(const MoreBytes&)>& reader,
                      FileStamp* stamp = nullptr);

struct SaveOptions {
  // A link at the path is followed to the file it names; otherwise the link
  // itself is replaced by the new file.
  bool followLink = true;
  // The file at the path is the one the editor loaded: when it has other
  // names it is rewritten in place so that they see the new bytes. When
  // false, only its name is replaced, and a save that cannot do that fails.
  bool rewriteInPlace = true;
  // A file that is never written through the path (KX73.DTF): a link or
  // hard link to it is replaced, not followed. Empty for none.
  std::string keepIntact;
  // Where an in-place rewrite keeps its backup when the file's directory
  // takes no new file, in order of preference (see rescueDirectories).
  std::vector<std::string> rescueDirectories;
  // What the name must still be when the new bytes take its place: the
  // stamp the user's decision was made on. Checked before any file is
  // written, right before the rename and on the opened file of an in-place
  // rewrite; when the name is something else by then, nothing is written.
  std::optional<FileStamp> expected;
};

enum class SaveResult {
  saved,
  changedMeanwhile,  // the name is no longer what `expected` says; nothing written
};

// Replaces the file with `bytes` so that it is afterwards either the old
// bytes or the new ones, never a mixture; throws FatalError (the old file
// left as it was) when the save cannot be done. The new file keeps the old
// one's permissions, owner and extended attributes (its ACL among them); a
// new file gets 0666 through the umask and any default ACL. Where a rename
// cannot serve (other hard links, a bind mount, attributes the new file
// cannot take, a directory that takes no new file) the old bytes are first
// copied to a backup and the file is rewritten in place: the backup stays
// beside the file, or, when the directory takes no new file, goes to the
// first rescue directory that takes it and is removed after success.
SaveResult saveFileAtomically(const std::string& path, std::string_view bytes, const SaveOptions& options = {});

// Whether a save to the path could succeed, as far as the permissions and
// the kind of file tell without writing anything: false for a directory,
// a FIFO or another non-file of that name, a file that cannot be written,
// and a new file in a directory that takes none.
bool canSave(const std::string& path, const SaveOptions& options = {});

// The backup beside a file: its name with the extension ".BAK" (".bak" when
// the name is in lower case). KX73SP.DTF -> KX73SP.BAK.
std::string backupName(std::string_view hostFile);

// Throws FatalError (fatalText::pathTooLongToSave, the file named on
// stderr) when a name a save to the path would make does not fit the
// system: the file written, or the temporary file or the backup beside it.
// Asked before the first page, so that no edit is made that only a rescue
// copy could keep.
void checkSaveNamesFit(const std::string& path, const SaveOptions& options = {});

// Temporary files of a save start with this prefix and end in ".tmp"; one
// left behind by a save that was killed is removed by the next save in
// that directory.
inline constexpr std::string_view tempFilePrefix = ".kx73cfg-save-";
// A temporary file's name: the prefix, the saving process's number and a
// random number below tempFileNumbers.
inline constexpr std::uint64_t tempFileNumbers = 1000000000;
inline std::string tempFileName(std::uint64_t process, std::uint64_t random) {
  std::string name(tempFilePrefix);
  name.append(std::to_string(process)).append("-").append(std::to_string(random % tempFileNumbers)).append(".tmp");
  return name;
}
// The longest such name: process numbers stay below 2^32 on every system.
inline std::string longestTempFileName() { return tempFileName(UINT32_MAX, tempFileNumbers - 1); }

// The directories a rescue copy may go to, in order: $TMPDIR, /tmp, the
// home directory (arguments are the variables' values, null when unset).
std::vector<std::string> rescueDirectories(const char* tmpdir, const char* home);

// Writes bytes to a new file `<stem>-<YYYYMMDD>-<HHMMSS>.DTF` (a number
// added when that name is taken), created exclusively with mode 0600, in
// the first of the directories that takes it, synced. Its full path, or
// nullopt when no directory took it.
std::optional<std::string> writeRescueCopy(std::string_view bytes, const std::vector<std::string>& directories,
                                           std::string_view stem = "KX73SP-rescue",
                                           std::string_view extension = ".DTF");

}  // namespace kx73
