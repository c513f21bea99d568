// The reader over a file read in pieces: wherever the pieces split the
// bytes (inside an item, a quote, a CR LF, a run of blanks), it reads the
// store, the items' places and the faults that the whole bytes give, and it
// reads no more than one piece past the last item.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "platform/files.h"
#include "settings/settings_file.h"
#include "support/settings_fixture.h"
#include "support/temp_dir.h"

namespace kx73 {

bool operator==(const ItemSpan& a, const ItemSpan& b) {
  return a.begin == b.begin && a.end == b.end && a.quoted == b.quoted && a.closed == b.closed;
}

namespace {

using namespace std::string_literals;

// Bytes handed out as a file would be, never more than `piece` at a time
// whatever is asked for; counts what it handed out.
struct PieceSource {
  std::string_view file;
  std::size_t piece;
  std::size_t given = 0;
  MoreBytes more() {
    return [this](ReadBytes& bytes, std::size_t count) {
      const std::size_t n = std::min({count, piece, file.size() - given});
      bytes.append(file.substr(given, n));
      given += n;
      return given < file.size();
    };
  }
};

struct Outcome {
  Text fault;  // "" when it loads
  std::vector<ItemSpan> spans;
  std::string written;  // the store as a save writes it
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.fault == b.fault && a.spans == b.spans && a.written == b.written;
}

template <class Read>
Outcome outcomeOf(Read read) {
  Outcome o;
  SettingsStore store;
  try {
    read(store, o.spans);
    o.written = writeSettings(store);
  } catch (const FatalError& error) {
    o.fault = error.message;
  }
  return o;
}

Outcome whole(std::string_view bytes) {
  return outcomeOf([&](SettingsStore& store, std::vector<ItemSpan>& spans) { readSettings(bytes, store, &spans); });
}

const std::string sample = test::joinLines(test::sampleSettingsLines());

// The counts' line with room for one COM field and one pilot field, the
// 36 page-1 items and 38 entries, then the two fields as `rest` gives them.
std::string withFields(const std::string& rest) {
  std::string out = "\"H\",36,38,1,1\r\n";
  for (int k = 1; k <= 36; ++k) out += (k > 1 ? "," : "") + std::to_string(k);
  out += "\r\n";
  for (int k = 1; k <= 38; ++k) out += std::string(k > 1 ? "," : "") + "\"e" + std::to_string(k) + "\"";
  return out + "\r\n" + rest;
}

TEST(PiecesReader, ReadsWhatTheWholeBytesGiveWhereverThePiecesSplit) {
  struct Row {
    const char* name;
    std::string bytes;
  };
  const Row rows[] = {
      {"the sample, lines after it", sample + sample},
      {"a quote split, a text over lines", withFields("\"com \"\"one\r\ntwo\", \t \"pilot\"\r\nafter\r\n")},
      {"CR LF and bare LF, blanks before the separators", withFields("\"c\"   \r\n\"p\"  \n  \"next\"")},
      {"unquoted texts with blanks and tabs", withFields("\t c one   ,  p  \r\nx")},
      {"a lone CR, then LF far on", withFields("\"c\"\r\"p\"\r     \n")},
      {"ends inside the last item", withFields("\"c\",\"p, not closed\r\n")},
      {"ends right after the last item", withFields("\"c\",\"p\"")},
      {"unquoted last item at the end", withFields("\"c\",p")},
      {"NULs inside items", withFields("\"c\0\0c\",p\0\0\r\n"s)},
      {"0x1A inside the last item", withFields("\"c\",\"p\x1a\"\r\n\"more\"")},
      {"0x1A before the last item", withFields("\"c\",\x1a\"p\"")},
      {"one item short", withFields("\"c\",   ")},
      {"counts the tables cannot take", "\"H\",36,38,271,1\r\n" + std::string(100, ' ')},
      {"empty", ""},
  };
  for (const Row& row : rows) {
    const Outcome expected = whole(row.bytes);
    for (std::size_t piece = 1; piece <= std::min<std::size_t>(row.bytes.size() + 1, 600); ++piece) {
      SCOPED_TRACE(std::string(row.name) + ", pieces of " + std::to_string(piece));
      PieceSource source{row.bytes, piece};
      FileHead head;
      const MoreBytes more = source.more();
      const Outcome got = outcomeOf([&](SettingsStore& store, std::vector<ItemSpan>& spans) {
        readSettings(more, head, store, &spans);
      });
      ASSERT_EQ(got, expected);
      // What was read is the file's start, and whether that is all of it.
      ASSERT_EQ(head.bytes, row.bytes.substr(0, head.bytes.size()));
      ASSERT_EQ(head.whole, head.bytes.size() == row.bytes.size());
    }
  }
}

// The reader stops one piece past the last item, however short the reads
// that bring it are.
TEST(PiecesReader, ReadsNoFurtherThanAPiecePastTheLastItem) {
  std::string bytes = sample;
  while (bytes.size() < 4 * settingsPieceSize) bytes += sample;
  for (std::size_t piece : {std::size_t{1000}, settingsPieceSize, 3 * settingsPieceSize}) {
    SCOPED_TRACE(piece);
    PieceSource source{bytes, piece};
    FileHead head;
    SettingsStore store;
    readSettings(source.more(), head, store);
    // The byte after the last item's line end settles it.
    EXPECT_GT(head.bytes.size(), sample.size());
    EXPECT_LE(head.bytes.size(), std::max(sample.size() + settingsPieceSize, piece));
    EXPECT_FALSE(head.whole);
  }
}

// A long item is read in growing pieces: as much again as it holds so far,
// so reading it costs as much as reading it whole, not once per piece.
TEST(PiecesReader, ALongItemIsNotReadAgainForEveryPiece) {
  const std::string bytes = withFields("\"c\",\"" + std::string(4 << 20, 'x') + "\"\r\n" + std::string(8 << 20, 'z'));
  std::size_t asks = 0;
  std::size_t given = 0;
  const MoreBytes more = [&](ReadBytes& out, std::size_t count) {
    ++asks;
    const std::size_t n = std::min(count, bytes.size() - given);
    out.append(std::string_view(bytes).substr(given, n));
    given += n;
    return given < bytes.size();
  };
  FileHead head;
  SettingsStore store;
  readSettings(more, head, store);
  EXPECT_EQ(store.PilotMessageFields(1), std::string(SettingsStore::pilotFieldWidth, 'x'));
  EXPECT_LE(asks, 10u);
  // At most as much again as the item needed.
  EXPECT_FALSE(head.whole);
  EXPECT_LE(head.bytes.size(), 2 * (bytes.size() - (8u << 20)));
}

}  // namespace
}  // namespace kx73
