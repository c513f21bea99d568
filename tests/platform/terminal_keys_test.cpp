// The bytes real terminals send for every key the editor uses, by terminal
// family, and what each decodes to. Most rows were read from the terminals
// themselves (keys typed into them under Xvfb and tmux, the bytes logged);
// doc/terminals.md says which and how. A row is decoded whole, as one read,
// and byte by byte as a slow line would hand it over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal/key_decoder.h"
#include "support/hex_bytes.h"

namespace kx73 {
namespace {

struct Sent {
  const char* key;
  std::string bytes;
};

struct Family {
  const char* name;
  std::vector<Sent> sent;
  bool kittyProtocol = false;  // the editor has pushed the kitty keyboard protocol
};

// What each key is to the editor; the modified keys give their own codes.
// "X as Y": the terminal sends X as it sends Y.
KeyText meaning(std::string key) {
  if (std::size_t as = key.find(" as "); as != std::string::npos) key = key.substr(as + 4);
  struct Meaning {
    const char* key;
    KeyText text;
  };
  static const Meaning meanings[] = {
      {"PgUp", keys::pageUp},      {"PgDn", keys::pageDown},        {"Up", keys::up},
      {"Down", keys::down},        {"Left", keys::left},            {"Right", keys::right},
      {"Home", keys::home},        {"End", keys::end},              {"Insert", keys::insert},
      {"Delete", keys::del},       {"Backspace", keys::backspace},  {"Ctrl+Backspace", keys::backspace},
      {"Enter", keys::enter},      {"KeypadEnter", keys::enter},    {"F1", keys::extended(59)},
      {"Esc", keys::esc},          {"Alt+a", keys::extended(30)},   {"Ctrl+Up", keys::extended(141)},
      {"Ctrl+Down", keys::extended(145)}, {"Ctrl+Left", keys::extended(115)}, {"Ctrl+Right", keys::extended(116)},
      {"Keypad1", "1"}};
  for (const Meaning& m : meanings) {
    if (key == m.key) return m.text;
  }
  ADD_FAILURE() << "no meaning for " << key;
  return {};
}

// The forms xterm set out and most terminals follow, in normal cursor and
// keypad mode (the editor sets neither mode).
std::vector<Sent> xtermForms() {
  return {{"PgUp", "\x1b[5~"},        {"PgDn", "\x1b[6~"},        {"Up", "\x1b[A"},           {"Down", "\x1b[B"},
          {"Left", "\x1b[D"},         {"Right", "\x1b[C"},        {"Home", "\x1b[H"},         {"End", "\x1b[F"},
          {"Insert", "\x1b[2~"},      {"Delete", "\x1b[3~"},      {"Backspace", "\x7f"},      {"Ctrl+Backspace", "\x08"},
          {"Enter", "\r"},            {"KeypadEnter", "\r"},      {"F1", "\x1bOP"},           {"Esc", "\x1b"},
          {"Alt+a", "\x1b" "a"},      {"Ctrl+Up", "\x1b[1;5A"},   {"Ctrl+Down", "\x1b[1;5B"}, {"Ctrl+Left", "\x1b[1;5D"},
          {"Ctrl+Right", "\x1b[1;5C"}};
}

// The same with some keys sent otherwise.
std::vector<Sent> with(std::vector<Sent> forms, const std::vector<Sent>& changes) {
  for (const Sent& change : changes) {
    bool found = false;
    for (Sent& s : forms) {
      if (std::string(s.key) == change.key) {
        s.bytes = change.bytes;
        found = true;
      }
    }
    if (!found) forms.push_back(change);
  }
  return forms;
}

// Cursor keys in application mode (DECCKM), as another program may leave
// the terminal; keypad Enter in keypad application mode (DECKPAM), where
// the terminal sends ESC O M for it.
const std::vector<Sent> applicationCursor = {{"Up", "\x1bOA"}, {"Down", "\x1bOB"}, {"Left", "\x1bOD"}, {"Right", "\x1bOC"}};
const std::vector<Sent> applicationKeypad = {{"KeypadEnter", "\x1bOM"}};

std::vector<Family> families() {
  const std::vector<Sent> xterm = xtermForms();
  const std::vector<Sent> rxvt = with(xterm, {{"Home", "\x1b[7~"},
                                              {"End", "\x1b[8~"},
                                              {"F1", "\x1b[11~"},
                                              {"Ctrl+Up", "\x1bOa"},
                                              {"Ctrl+Down", "\x1bOb"},
                                              {"Ctrl+Left", "\x1bOd"},
                                              {"Ctrl+Right", "\x1bOc"}});
  const std::vector<Sent> st = with(xterm, {{"End", "\x1b[4~"}, {"Insert", "\x1b[4h"}, {"Delete", "\x1b[P"}});
  // The kernel's default keymap: no bytes of their own for Ctrl with the arrows.
  std::vector<Sent> linux = with(xterm, {{"Home", "\x1b[1~"}, {"End", "\x1b[4~"}, {"F1", "\x1b[[A"}});
  std::erase_if(linux, [](const Sent& s) { return std::string(s.key).rfind("Ctrl+", 0) == 0 && s.key[5] != 'B'; });
  for (const Sent& arrow : std::vector<Sent>{{"Ctrl+Up as Up", "\x1b[A"}, {"Ctrl+Down as Down", "\x1b[B"},
                                             {"Ctrl+Left as Left", "\x1b[D"}, {"Ctrl+Right as Right", "\x1b[C"}}) {
    linux.push_back(arrow);
  }
  const std::vector<Sent> tmux = with(xterm, {{"Home", "\x1b[1~"}, {"End", "\x1b[4~"}, {"KeypadEnter", "\n"}});
  const std::vector<Sent> alacritty = with(xterm, {{"KeypadEnter", "\n"}});
  const std::vector<Sent> screen = with(xterm, {{"Home", "\x1b[1~"}, {"End", "\x1b[4~"}});
  // Disambiguate mode: ESC, Alt and Ctrl keys and the keypad by CSI u; F1 as CSI P.
  const std::vector<Sent> kitty = with(xterm, {{"F1", "\x1b[P"},
                                               {"Esc", "\x1b[27u"},
                                               {"Alt+a", "\x1b[97;3u"},
                                               {"Ctrl+Backspace", "\x1b[127;5u"},
                                               {"KeypadEnter", "\x1b[57414u"}});
  const auto application = [](const std::vector<Sent>& forms) { return with(with(forms, applicationCursor), applicationKeypad); };
  return {
      {"xterm", xterm},
      {"xterm, application modes", with(application(xterm), {{"Home", "\x1bOH"}, {"End", "\x1bOF"}})},
      {"urxvt", rxvt},
      {"urxvt, application modes", application(rxvt)},
      {"st", st},
      {"st, application modes", with(with(st, applicationCursor), {{"Home", "\x1b[1~"}, {"Insert", "\x1b[2~"}, {"Delete", "\x1b[3~"}})},
      {"Linux console", linux},
      {"Linux console, application modes", application(linux)},
      {"tmux", tmux},
      {"tmux, application modes", with(application(tmux), {{"Keypad1", "\x1bOq"}})},
      // screen keeps its own terminal's keypad in application mode.
      {"GNU screen", with(screen, {{"KeypadEnter", "\x1bOM"}, {"Keypad1", "\x1bOq"}})},
      {"GNU screen, application modes", with(application(screen), {{"Keypad1", "\x1bOq"}})},
      {"kitty", xterm},
      {"kitty, application modes", with(with(xterm, applicationCursor), {{"Home", "\x1bOH"}, {"End", "\x1bOF"}})},
      {"kitty, keyboard protocol", kitty, true},
      {"alacritty", alacritty},
      {"alacritty, application modes", with(with(alacritty, applicationCursor), {{"Home", "\x1bOH"}, {"End", "\x1bOF"}})},
      {"VTE (GNOME Terminal and others)", xterm},
      {"VTE, application modes", with(application(xterm), {{"Home", "\x1bOH"}, {"End", "\x1bOF"}})},
      {"Windows Terminal", xterm},
      {"Windows Terminal, application modes", with(with(xterm, applicationCursor), {{"Home", "\x1bOH"}, {"End", "\x1bOF"}})},
  };
}

std::string show(const std::vector<KeyText>& keys) {
  std::string out;
  for (const KeyText& k : keys) out += '[' + test::hexBytes(k) + ']';
  return out;
}

// The keys the bytes give, fed at once or one byte a millisecond, taken
// once everything is settled.
std::vector<KeyText> decode(const std::string& bytes, bool kittyProtocol, bool byteByByte) {
  KeyDecoder decoder;
  decoder.setKittyProtocol(kittyProtocol);
  std::vector<KeyText> keys;
  std::int64_t now = 0;
  if (byteByByte) {
    for (char c : bytes) decoder.feed(std::string(1, c), now++);
  } else {
    decoder.feed(bytes, now);
  }
  while (auto key = decoder.next(now + 100)) keys.push_back(*key);
  return keys;
}

TEST(TerminalKeys, EveryFamilysBytesGiveTheirKey) {
  for (const Family& family : families()) {
    for (const Sent& sent : family.sent) {
      const std::string expected = show({meaning(sent.key)});
      for (bool byteByByte : {false, true}) {
        EXPECT_EQ(show(decode(sent.bytes, family.kittyProtocol, byteByByte)), expected)
            << family.name << ": " << sent.key << " sent as " << test::hexBytes(sent.bytes) << (byteByByte ? ", byte by byte" : "");
      }
    }
  }
}

// The ESC of a terminal speaking the kitty protocol is a key at once; any
// other terminal's lone ESC waits its quiet time.
TEST(TerminalKeys, OnlyTheKittyProtocolsEscNeedsNoWait) {
  KeyDecoder decoder;
  decoder.setKittyProtocol(true);
  decoder.feed("\x1b[27u", 0);
  EXPECT_EQ(decoder.next(0), keys::esc);
  decoder.feed("\x1b", 10);
  EXPECT_EQ(decoder.next(10), std::nullopt);
  EXPECT_EQ(decoder.next(35), keys::esc);
}

// xterm's default Alt (eightBitInput) sets the 8th bit: a UTF-8 xterm sends
// Alt+a as á, which CP932 has not; Alt+1 as ±, which it has and is typed.
TEST(TerminalKeys, XtermsEightBitAltIsACharacter) {
  EXPECT_EQ(show(decode("\xc3\xa1", false, false)), "");
  EXPECT_EQ(show(decode("\xc2\xb1", false, false)), show({"\x81\x7d"}));
}

}  // namespace
}  // namespace kx73
