// The reading rule every system's readFileInPieces shares: short reads do
// not end a piece, each read is asked for the rest of the piece's room and
// no more, the room is the file's size and a byte to tell growth, and the
// end is told once it is reached.
#include "platform/file_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kx73 {
namespace {

TEST(FilePieces, ShortReadsFillThePieceAndNoReadPassesItsRoom) {
  const std::string file = "0123456789abcdefghijklmnopqrstuvwxyz";
  FilePieces pieces(file.size());
  ReadBytes bytes;
  std::size_t offset = 0;
  struct Ask {
    const char* at;
    std::size_t n;
  };
  std::vector<Ask> asks;
  // At most 3 bytes a read, as a slow device gives them.
  auto readSome = [&](char* at, std::size_t n) -> long {
    asks.push_back({at, n});
    const std::size_t given = std::min({n, std::size_t{3}, file.size() - offset});
    std::memcpy(at, file.data() + offset, given);
    offset += given;
    return static_cast<long>(given);
  };
  auto roomsEndAlike = [&] {
    for (const Ask& ask : asks)
      if (ask.at + ask.n != asks.front().at + asks.front().n) return false;
    return true;
  };

  EXPECT_TRUE(pieces.more(bytes, 10, readSome));
  EXPECT_EQ(bytes, file.substr(0, 10));
  EXPECT_TRUE(roomsEndAlike());
  EXPECT_EQ(asks.front().n, 10u);

  // More than the file holds: its size and one byte more are asked for.
  asks.clear();
  EXPECT_FALSE(pieces.more(bytes, 1000, readSome));
  EXPECT_EQ(bytes, file);
  EXPECT_TRUE(roomsEndAlike());
  EXPECT_EQ(asks.front().n, file.size() - 10 + 1);

  // Once ended, nothing more is read.
  asks.clear();
  EXPECT_FALSE(pieces.more(bytes, 10, readSome));
  EXPECT_TRUE(asks.empty());
  EXPECT_EQ(bytes, file);
}

}  // namespace
}  // namespace kx73
