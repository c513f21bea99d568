// The buffer a file is read into: what it holds survives every growth of
// its room, only committed room counts, and copies and moves keep or hand
// over the bytes.
#include "platform/read_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace kx73 {
namespace {

TEST(ReadBytes, HoldsWhatWasCommittedAcrossEveryGrowth) {
  ReadBytes bytes;
  std::string expected;
  for (int piece = 0; piece < 300; ++piece) {
    // Room asked for in sizes that sometimes fit what is left and
    // sometimes do not; only part of it is filled.
    const std::size_t asked = 1 + static_cast<std::size_t>(piece * 37 % 101);
    char* room = bytes.room(asked);
    const std::size_t filled = asked / 2 + 1;
    for (std::size_t i = 0; i < filled; ++i) room[i] = static_cast<char>('a' + (piece + i) % 26);
    bytes.commit(filled);
    expected.append(room, filled);
    ASSERT_EQ(bytes, expected);
  }
  bytes.append("tail");
  expected += "tail";
  EXPECT_EQ(bytes.find('t', expected.size() - 4), expected.size() - 4);
  // Cut to a prefix, never grown by it.
  bytes.resize(10);
  bytes.resize(20);
  EXPECT_EQ(bytes, expected.substr(0, 10));
  bytes.clear();
  EXPECT_TRUE(bytes.empty());
  bytes.append("again");
  EXPECT_EQ(bytes, "again");
}

TEST(ReadBytes, CopiesKeepTheBytesAndMovesHandThemOver) {
  ReadBytes original;
  original.append("settings");
  ReadBytes copy = original;
  copy.append("!");
  EXPECT_EQ(original, "settings");
  EXPECT_EQ(copy, "settings!");
  copy = original;
  EXPECT_EQ(copy, "settings");

  ReadBytes moved = std::move(copy);
  EXPECT_EQ(moved, "settings");
  // What was moved from is empty and still works.
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move)
  copy.append("new");
  EXPECT_EQ(copy, "new");
  moved = std::move(copy);
  EXPECT_EQ(moved, "new");
  EXPECT_EQ(copy.size(), 0u);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace kx73
