// Changes to a Screen driven by a source of bytes (a seeded generator in the
// tests, the input in a fuzz target): texts that mix double-byte characters
// drawn wide and ones a terminal may draw narrow, half-width katakana, cut
// characters, bytes that are no character, colours, the cursor, and places
// near column 80 where characters wrap or are cut.
#pragma once

#include <string>
#include <string_view>

#include "platform/screen.h"

namespace kx73::test {

// `next()` gives the next byte (any value); `steps` changes are made.
template <typename Next>
void changeScreen(Screen& screen, Next next, int steps) {
  using namespace std::string_view_literals;
  static constexpr std::string_view pieces[] = {
      "Mixed 123 "sv,
      "\x8a\xbf\x8e\x9a\x82\xa9\x82\xc8"sv,          // 漢字かな: wide everywhere
      "\x81\xa8\x81\x9b\x84\x9f\x83\xbf\x84\x40"sv,  // →○─αА: narrow or wide
      "\x81\x9a\x81\x89\x87\x40"sv,                  // ★♀①
      "\xb1\xb2\xb3\xdf "sv,                         // ｱｲｳﾟ: half-width
      "\x81\x40"sv,                                  // the full-width blank
      "\x85\x40\xeb\x40"sv,                          // pairs that are no character
      "\x1b[2J\x07\x00\x0d\x0a"sv,                   // control bytes
      "\x7f\x80\xa0\xfd\xff"sv,                      // single bytes that are no character
      "\x82"sv,                                      // a lead byte that ends the text: cut
      "\x5c\x7e"sv,                                  // backslash and tilde
  };
  constexpr int pieceCount = sizeof pieces / sizeof pieces[0];
  for (int step = 0; step < steps; ++step) {
    unsigned char op = next();
    switch (op % 8) {
      case 0:
      case 1: {
        unsigned char where = next();
        int column = where % 4 == 0 ? 79 + where / 4 % 2 : where % 4 == 1 ? 1 : 1 + next() % 80;
        screen.placeCursor(1 + next() % screen.rows(), column);
        break;
      }
      case 2: {
        unsigned char c = next();
        screen.setColour(c & 7, (c >> 3) & 7);
        break;
      }
      case 3:
      case 4: {
        int repeat = 1 + next() % 4;
        std::string_view piece = pieces[next() % pieceCount];
        std::string text;
        for (int k = 0; k < repeat; ++k) text += piece;
        if (piece == "\x82") text = "A\x82";  // the lead byte is last
        screen.print(text);
        break;
      }
      case 5: {  // any bytes at all
        std::string text(1 + next() % 6, ' ');
        for (char& c : text) c = static_cast<char>(next());
        screen.print(text);
        break;
      }
      case 6:
        screen.moveToColumn(1 + next() % 81);
        break;
      default: {
        unsigned char c = next();
        if (c < 16) {
          screen.clear();
        } else {
          screen.placeCursor(std::nullopt, std::nullopt, c % 2 == 0);
        }
        break;
      }
    }
  }
}

}  // namespace kx73::test
