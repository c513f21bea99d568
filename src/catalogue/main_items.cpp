// The page-1 catalogue: items 1..18 down the left half from row 3, items 19
// and up down the right half from row 3.
#include "catalogue/main_items.h"

#include <array>

#include "catalogue/text_tables.h"

namespace kx73 {

namespace {

constexpr auto L = ItemColumn::Left;
constexpr auto R = ItemColumn::Right;
using K = ItemKind;
using C = ChangeRule;

}  // namespace

// column, row, shown, change, low, high, above, help, quoted
constexpr std::array<MainItemRow, lastPlacedItem> mainItemRows{{
    {L, 3, K::Colour, C::Wrap, 1, 7, 1, 1},
    {L, 4, K::Colour, C::Wrap, 1, 7, 1, 2},
    {L, 5, K::Colour, C::Wrap, 1, 7, 1, 3},
    {L, 6, K::Colour, C::Wrap, 1, 7, 1, 4},
    {L, 7, K::Colour, C::Wrap, 1, 7, 1, 5},
    {L, 8, K::Switch, C::Switch, 0, 1, 0, 6},
    {L, 9, K::Switch, C::Switch, 0, 1, 0, 7},
    {L, 10, K::TurnInterval, C::Number, 0, 100, 0, 8},
    {L, 11, K::MessageShare, C::Number, 0, 101, 0, 9},
    {L, 12, K::Switch, C::Switch, 0, 1, 0, 10},
    {L, 13, K::Emblem, C::Emblem, 0, 0, 0, 11, true},
    {L, 14, K::Emblem, C::Emblem, 0, 0, 0, 12, true},
    {L, 15, K::Announcer, C::Wrap, 0, 8, 0, 13},
    {L, 16, K::MatchFormat, C::Wrap, 1, 6, 1, 14},
    {L, 17, K::Count, C::Number, 0, 100, 0, 15},
    {L, 18, K::Switch, C::Switch, 0, 1, 0, 16},
    {L, 19, K::Count, C::Number, 0, 10000, 0, 17},
    {L, 20, K::Count, C::Number, 0, 10000, 0, 18},
    {R, 3, K::Count, C::Number, 0, 10000, 0, 19},
    {R, 4, K::Switch, C::Switch, 0, 1, 0, 20},
    {R, 5, K::Percentage, C::Number, 0, 100, 0, 21},
    {R, 6, K::Percentage, C::Number, 0, 100, 0, 22},
    {R, 7, K::Switch, C::Switch, 0, 1, 0, 23},
    {R, 8, K::Switch, C::Switch, 0, 1, 0, 24},
    {R, 9, K::Switch, C::Switch, 0, 1, 0, 25},
    {R, 10, K::Switch, C::Switch, 0, 1, 0, 26},
    {R, 11, K::Field, C::Wrap, 0, 5, 0, 27},
    {R, 12, K::Switch, C::Switch, 0, 1, 0, 28},
    {R, 13, K::Switch, C::Switch, 0, 1, 0, 29},
    {R, 14, K::SystemMessage, C::Switch, 0, 1, 0, 30},
    {R, 15, K::Switch, C::Switch, 0, 1, 0, 31},
    {R, 16, K::Digest, C::Wrap, 0, 2, 0, 32},
    {R, 17, K::Switch, C::Switch, 0, 1, 0, 33},
    {R, 18, K::DeadPilot, C::Switch, 0, 1, 0, 34},
    {R, 19, K::Switch, C::Switch, 0, 1, 0, 35},
    {R, 20, K::Switch, C::Switch, 0, 1, 0, 36},
    // Past the file's items: no label, never changed. Their help texts run
    // on from the last item's, into the next group.
    {R, 21, K::Unlabelled, C::None, 0, 0, 0, 37},
    {R, 22, K::Unlabelled, C::None, 0, 0, 0, 38},
}};

constexpr ItemColumnLayout leftColumnLayout{.categoryColumn = 1,
                                            .markerColumn = 7,
                                            .labelColumn = 9,
                                            .valueColumn = 30,
                                            .valueCells = 25,
                                            .entryBlankingColumn = 46};
constexpr ItemColumnLayout rightColumnLayout{.categoryColumn = 47,
                                             .markerColumn = 53,
                                             .labelColumn = 55,
                                             .valueColumn = 69,
                                             .valueCells = 12,
                                             .entryBlankingColumn = 79};

namespace {

constexpr bool isMarker(std::string_view token, char marker) { return token.size() == 1 && token[0] == marker; }

// The list read once, at compile time: a category label, its item labels
// up to "e"; "O" (the right half) says nothing the items' rows do not, "E"
// ends it.
constexpr std::array<ItemLabels, lastPlacedItem> labelsFromList() {
  std::array<ItemLabels, lastPlacedItem> labels{};
  const auto& list = TextTables::MainList;
  std::size_t t = 0;
  std::size_t item = 0;
  while (t < list.size() && !isMarker(list[t], 'E')) {
    if (isMarker(list[t], 'O')) {
      ++t;
      continue;
    }
    const std::string_view* category = &list[t++];
    for (; t < list.size() && !isMarker(list[t], 'e') && item < labels.size(); ++t, ++item) {
      labels[item] = {category, &list[t]};
      category = nullptr;
    }
    ++t;  // the "e" that ends the category
  }
  return labels;
}

}  // namespace

constexpr std::array<ItemLabels, lastPlacedItem> mainItemLabels = labelsFromList();

// An item the page cannot place would stand on in the column of the
// nearest placed item: off the page body.
ItemPlace itemPlace(int item) {
  const int nearest = item < 1 ? 1 : item > lastPlacedItem ? lastPlacedItem : item;
  const MainItemRow& row = *mainItemRow(nearest);
  return {row.row + (item - nearest), columnLayout(row.column).valueColumn};
}

}  // namespace kx73
