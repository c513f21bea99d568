// The one reading rule of readFileInPieces, for every system: each system
// gives only its call that reads some bytes of the opened file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/file_texts.h"
#include "platform/files.h"

namespace kx73 {

class FilePieces {
 public:
  // `fileSize` is the opened file's size as its stamp has it.
  explicit FilePieces(std::uint64_t fileSize) : size_(fileSize) {}

  // A MoreBytes step: appends up to `count` bytes to `bytes`; false once
  // the end has been reached. `readSome(at, n)` reads at most n bytes to
  // `at` and returns how many (0 at the end), or a negative number when
  // the file cannot be read.
  template <class ReadSome>
  bool more(ReadBytes& bytes, std::size_t count, ReadSome&& readSome) {
    if (ended_) return false;
    count = std::max<std::size_t>(count, 1);
    // No more room than the file's size asks for, and a byte to tell that it
    // grew since: a small file is not read into a whole piece's room.
    if (offset_ < size_) count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset_ + 1));
    // One byte past the limit tells a buffer that would hold too much.
    const std::uint64_t room = largestReadableFile + 1 - std::min<std::uint64_t>(bytes.size(), largestReadableFile);
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, room));
    char* const at = bytes.room(count);
    std::size_t got = 0;
    while (got < count) {
      const auto n = readSome(at + got, count - got);
      if (n < 0) {
        bytes.commit(got);
        fail(fatalText::cannotRead);
      }
      if (n == 0) {
        ended_ = true;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    bytes.commit(got);
    offset_ += got;
    if (bytes.size() > largestReadableFile) fail(fatalText::fileTooLarge);
    return !ended_;
  }

 private:
  std::uint64_t size_;
  std::uint64_t offset_ = 0;
  bool ended_ = false;
};

}  // namespace kx73
