// Console key events to key texts, from the fields of real console records:
// virtual-key code, scan code, the character and the control-key state.
// The numbers are written as the console sends them, not through the names
// of the code under test, so a wrong constant there fails here.
#include "platform/win/console_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace kx73 {
namespace {

// Control-key state bits as the console sets them.
constexpr std::uint32_t RALT = 0x01, LALT = 0x02, RCTRL = 0x04, LCTRL = 0x08, SHIFT = 0x10;
// The lock bits alone select no other key in these cases. ENH marks the dedicated cursor block,
// keypad Enter and keypad slash, and it matters most with Alt: Down with ENH and Alt has a code,
// while the same key without ENH is part of a typed character code.
constexpr std::uint32_t NUMLOCK = 0x20, CAPSLOCK = 0x80, ENH = 0x100;

// A character of 0 stands for a key that types none. keyDown and repeatCount are not set here, so
// they keep the defaults of ConsoleKeyEvent; release() and the repeat-count case change them
// afterwards.
ConsoleKeyEvent press(std::uint16_t virtualKey, std::uint16_t scanCode, char16_t c, std::uint32_t state = 0) {
  ConsoleKeyEvent e;
  e.virtualKey = virtualKey;
  e.scanCode = scanCode;
  e.unicodeChar = c;
  e.controlKeyState = state;
  return e;
}

// Works on its own copy and changes only keyDown, so the character and modifier state survive. The
// Alt keypad cases need that, because there the release of Alt is the event that carries the typed
// character.
ConsoleKeyEvent release(ConsoleKeyEvent e) {
  e.keyDown = false;
  return e;
}

// Turns the results into one comparable string, so that a failure shows bytes: nothing followed by
// the bytes 82 a0 becomes "[none][82a0]". A missing or extra result changes the string as well.
std::string show(const std::vector<std::optional<KeyText>>& keys) {
  std::string out;
  for (const auto& key : keys) {
    if (!key) {
      out += "[none]";
      continue;
    }
    out += '[';
    // The unsigned type matters for bytes from 0x80 up. Where plain char is signed, 0x82 would be
    // widened to ffffff82 and cut by the small buffer to "fff".
    for (unsigned char c : *key) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", c);
      out += hex;
    }
    out += ']';
  }
  return out;
}

struct KeyCase {
  const char* name;
  // There is one entry in keys for each event here, with none where the event types nothing.
  // Leaving such an entry out makes the comparison fail.
  std::vector<ConsoleKeyEvent> events;  // fed in order, with one state
  std::vector<std::optional<KeyText>> keys;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. It makes a failing case print its name instead of its raw contents.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyFromEventTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyFromEventTest, GivesKeyTexts) {
  const KeyCase& c = GetParam();
  // Shared by all events of a case, so that half of a surrogate pair can wait for a later event,
  // and new for each case, so that nothing carries over to the next.
  ConsoleKeyState state;
  std::vector<std::optional<KeyText>> got;
  for (const ConsoleKeyEvent& e : c.events) got.push_back(keyFromEvent(e, state));
  EXPECT_EQ(show(got), show(c.keys));
}

// Takes an int so that the tables can hold plain decimal numbers. The codes must fit in one byte,
// since the cast would silently cut a larger one; the highest used here is 163.
KeyText ext(int code) { return keys::extended(static_cast<unsigned char>(code)); }
const std::optional<KeyText> none;

// The cursor and editing keys: virtual key and scan code, and the codes of
// the plain key and of its Ctrl and Alt forms.
struct EditingRow {
  const char* name;
  std::uint16_t virtualKey, scanCode;
  int plain, ctrl, alt;
};
// In each row the plain code equals the scan code and the Alt code is 80 more: Home is 0x47 = 71,
// and 71 + 80 = 151. The Ctrl codes follow no such step, so they have to be looked up one by one.
constexpr EditingRow editingRows[] = {
    {"Home", 0x24, 0x47, 71, 119, 151},   {"Up", 0x26, 0x48, 72, 141, 152},
    {"PageUp", 0x21, 0x49, 73, 132, 153}, {"Left", 0x25, 0x4B, 75, 115, 155},
    {"Right", 0x27, 0x4D, 77, 116, 157},  {"End", 0x23, 0x4F, 79, 117, 159},
    {"Down", 0x28, 0x50, 80, 145, 160},   {"PageDown", 0x22, 0x51, 81, 118, 161},
    {"Insert", 0x2D, 0x52, 82, 146, 162}, {"Delete", 0x2E, 0x53, 83, 147, 163},
};

// Each editing key from the dedicated block (enhanced) and from the keypad
// with Num Lock off: plain, Shift (none), Ctrl, Alt, and the orders of
// several modifiers.
std::vector<KeyCase> editingCases() {
  std::vector<KeyCase> cases;
  for (const EditingRow& r : editingRows) {
    // The character stays 0 and only the modifier state varies, so the result can come from
    // nothing but the key and its modifiers.
    auto key = [&](std::uint32_t state) { return press(r.virtualKey, r.scanCode, 0, state); };
    // Events and results pair up by position, ten of each. They fix the precedence: Alt beats
    // Ctrl, Ctrl beats Shift, and Shift alone gives nothing. For Home, Left Alt with Left Ctrl
    // gives 151, not 119. That pair uses Left Alt on purpose, because Right Alt with Left Ctrl is
    // how AltGr arrives.
    cases.push_back({r.name,
                     {key(ENH), key(ENH | SHIFT), key(ENH | LCTRL), key(ENH | RCTRL), key(ENH | LALT),
                      key(ENH | RALT), key(ENH | LCTRL | SHIFT), key(ENH | LALT | LCTRL), key(ENH | LALT | SHIFT),
                      key(ENH | NUMLOCK | CAPSLOCK)},
                     {ext(r.plain), none, ext(r.ctrl), ext(r.ctrl), ext(r.alt), ext(r.alt), ext(r.ctrl), ext(r.alt),
                      ext(r.alt), ext(r.plain)}});
    // The same virtual keys and scan codes without ENH. Alt is left out because on the keypad it
    // starts a character code and gives nothing, which the AltKeys suite covers.
    cases.push_back({"Keypad", {key(0), key(SHIFT), key(LCTRL)}, {ext(r.plain), none, ext(r.ctrl)}});
  }
  return cases;
}

// Each row yields two cases, so ten rows make twenty. The name "Keypad" may repeat because
// GoogleTest numbers these cases by index.
INSTANTIATE_TEST_SUITE_P(EditingKeys, KeyFromEventTest, ::testing::ValuesIn(editingCases()));

// F1 to F10 run in unbroken tens: plain from 59, Shift from 84, Ctrl from 94, Alt from 104, so F5
// with Shift is 84 + 4 = 88. F11 and F12 lie outside those runs, starting at 133 and moving up by
// two for each modifier: F11 gives 133, 135, 137 and 139. Unlike the editing keys, function keys
// have a code with Shift. Virtual keys 0x7C and 0x87 are F13 and F24.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, KeyFromEventTest,
    ::testing::Values(
        KeyCase{"F1",
                {press(0x70, 0x3B, 0), press(0x70, 0x3B, 0, SHIFT), press(0x70, 0x3B, 0, LCTRL),
                 press(0x70, 0x3B, 0, LALT), press(0x70, 0x3B, 0, LALT | LCTRL), press(0x70, 0x3B, 0, RCTRL | SHIFT)},
                {ext(59), ext(84), ext(94), ext(104), ext(104), ext(94)}},
        KeyCase{"F5",
                {press(0x74, 0x3F, 0), press(0x74, 0x3F, 0, SHIFT), press(0x74, 0x3F, 0, RCTRL),
                 press(0x74, 0x3F, 0, RALT)},
                {ext(63), ext(88), ext(98), ext(108)}},
        KeyCase{"F10",
                {press(0x79, 0x44, 0), press(0x79, 0x44, 0, SHIFT), press(0x79, 0x44, 0, LCTRL),
                 press(0x79, 0x44, 0, LALT)},
                {ext(68), ext(93), ext(103), ext(113)}},
        KeyCase{"F11",
                {press(0x7A, 0x57, 0), press(0x7A, 0x57, 0, SHIFT), press(0x7A, 0x57, 0, LCTRL),
                 press(0x7A, 0x57, 0, LALT)},
                {ext(133), ext(135), ext(137), ext(139)}},
        KeyCase{"F12",
                {press(0x7B, 0x58, 0), press(0x7B, 0x58, 0, SHIFT), press(0x7B, 0x58, 0, LCTRL),
                 press(0x7B, 0x58, 0, LALT | SHIFT)},
                {ext(134), ext(136), ext(138), ext(140)}},
        KeyCase{"F13AndBeyondHaveNoCode", {press(0x7C, 0x64, 0), press(0x87, 0x76, 0, SHIFT)}, {none, none}}));

// For printable keys the character decides, not the virtual key: 0x41 gives "a" or "A" depending
// on what the console put in the event. Shift leaves Esc and Enter as they are but turns Tab into
// a key of its own. The input-method keys give nothing here because their character is 0; the Text
// suite sends 0xE5 with a character, and that is typed.
INSTANTIATE_TEST_SUITE_P(
    PlainKeys, KeyFromEventTest,
    ::testing::Values(
        KeyCase{"EscEnterBackspace",
                {press(0x1B, 0x01, 0x1B), press(0x0D, 0x1C, 0x0D), press(0x0D, 0x1C, 0x0D, ENH),
                 press(0x08, 0x0E, 0x08), press(0x1B, 0x01, 0x1B, SHIFT), press(0x0D, 0x1C, 0x0D, SHIFT)},
                {keys::esc, keys::enter, keys::enter, keys::backspace, keys::esc, keys::enter}},
        KeyCase{"EscTwiceIsEscTwice", {press(0x1B, 0x01, 0x1B), press(0x1B, 0x01, 0x1B)}, {keys::esc, keys::esc}},
        KeyCase{"TabAndShiftTab", {press(0x09, 0x0F, 0x09), press(0x09, 0x0F, 0x09, SHIFT)}, {"\t", keys::shiftTab}},
        KeyCase{"PrintableAscii",
                {press(0x41, 0x1E, u'a'), press(0x41, 0x1E, u'A', SHIFT), press(0x41, 0x1E, u'A', CAPSLOCK),
                 press(0x31, 0x02, u'1'), press(0x31, 0x02, u'!', SHIFT), press(0x20, 0x39, u' '),
                 press(0x20, 0x39, u' ', SHIFT), press(0xBA, 0x27, u';'), press(0xDE, 0x28, u'"', SHIFT)},
                {"a", "A", "A", "1", "!", " ", " ", ";", "\""}},
        KeyCase{"KeypadWithNumLock",
                {press(0x67, 0x47, u'7', NUMLOCK), press(0x60, 0x52, u'0', NUMLOCK), press(0x6E, 0x53, u'.', NUMLOCK),
                 press(0x6F, 0x35, u'/', NUMLOCK | ENH), press(0x6A, 0x37, u'*', NUMLOCK)},
                {"7", "0", ".", "/", "*"}},
        KeyCase{"ModifiersAloneGiveNothing",
                {press(0x10, 0x2A, 0, SHIFT), press(0x11, 0x1D, 0, LCTRL), press(0x12, 0x38, 0, LALT),
                 press(0x14, 0x3A, 0, CAPSLOCK), press(0x90, 0x45, 0, NUMLOCK | ENH), press(0x5B, 0x5B, 0, ENH),
                 press(0xA0, 0x2A, 0, SHIFT)},
                {none, none, none, none, none, none, none}},
        KeyCase{"InputMethodKeysGiveNothing",
                {press(0x19, 0x29, 0), press(0x15, 0x70, 0), press(0x1C, 0x79, 0), press(0x1D, 0x7B, 0),
                 press(0xE5, 0x00, 0)},
                {none, none, none, none, none}},
        KeyCase{"KeyReleasesGiveNothing",
                {release(press(0x41, 0x1E, u'a')), release(press(0x26, 0x48, 0, ENH)),
                 release(press(0x1B, 0x01, 0x1B)), release(press(0x0D, 0x1C, 0x0D)),
                 release(press(0x00, 0x00, u'\u3042'))},
                {none, none, none, none, none}},
        KeyCase{"RepeatCountLeavesOnePress", {[] {
                  ConsoleKeyEvent e = press(0x28, 0x50, 0, ENH);
                  // Three repeats packed into one record still count as one press, as keyFromEvent
                  // returns at most one key text per event.
                  e.repeatCount = 3;
                  return e;
                }()},
                {ext(80)}}));

// Letters, punctuation, Backspace and Enter give their scan code: Q is 0x10 = 16. The digit row,
// minus and equals give the scan code plus 118, so 1 is 2 + 118 = 120. A character in the event
// takes part in the choice: Alt with "!" gives nothing, though the same key with character 0 and
// Shift held gives 120. Right Alt with Left Ctrl is AltGr and types its character, whereas Right
// Alt with Right Ctrl counts as Alt. Alt's release types only when it carries a character.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, KeyFromEventTest,
    ::testing::Values(
        KeyCase{"LettersEitherCaseEitherAlt",
                {press(0x51, 0x10, u'q', LALT), press(0x41, 0x1E, u'a', LALT), press(0x4D, 0x32, u'm', RALT),
                 press(0x5A, 0x2C, u'Z', LALT | SHIFT), press(0x50, 0x19, u'P', LALT | CAPSLOCK),
                 press(0x4C, 0x26, u'l', LALT), press(0x58, 0x2D, 0, LALT)},
                {ext(16), ext(30), ext(50), ext(44), ext(25), ext(38), ext(45)}},
        KeyCase{"AllLetters",
                {press(0x57, 0x11, u'w', LALT), press(0x45, 0x12, u'e', LALT), press(0x52, 0x13, u'r', LALT),
                 press(0x54, 0x14, u't', LALT), press(0x59, 0x15, u'y', LALT), press(0x55, 0x16, u'u', LALT),
                 press(0x49, 0x17, u'i', LALT), press(0x4F, 0x18, u'o', LALT), press(0x53, 0x1F, u's', LALT),
                 press(0x44, 0x20, u'd', LALT), press(0x46, 0x21, u'f', LALT), press(0x47, 0x22, u'g', LALT),
                 press(0x48, 0x23, u'h', LALT), press(0x4A, 0x24, u'j', LALT), press(0x4B, 0x25, u'k', LALT),
                 press(0x43, 0x2E, u'c', LALT), press(0x56, 0x2F, u'v', LALT), press(0x42, 0x30, u'b', LALT),
                 press(0x4E, 0x31, u'n', LALT)},
                {ext(17), ext(18), ext(19), ext(20), ext(21), ext(22), ext(23), ext(24), ext(31), ext(32), ext(33),
                 ext(34), ext(35), ext(36), ext(37), ext(46), ext(47), ext(48), ext(49)}},
        KeyCase{"Digits",
                {press(0x31, 0x02, u'1', LALT), press(0x35, 0x06, u'5', LALT), press(0x39, 0x0A, u'9', LALT),
                 press(0x30, 0x0B, u'0', LALT), press(0x30, 0x0B, 0, LALT)},
                {ext(120), ext(124), ext(128), ext(129), ext(129)}},
        KeyCase{"Punctuation",
                {press(0xBD, 0x0C, u'-', LALT), press(0xBB, 0x0D, u'=', LALT), press(0xDB, 0x1A, u'[', LALT),
                 press(0xDD, 0x1B, u']', LALT), press(0xBA, 0x27, u';', LALT), press(0xDE, 0x28, u'\'', LALT),
                 press(0xC0, 0x29, u'`', LALT), press(0xDC, 0x2B, u'\\', LALT), press(0xBC, 0x33, u',', LALT),
                 press(0xBE, 0x34, u'.', LALT), press(0xBF, 0x35, u'/', LALT)},
                {ext(130), ext(131), ext(26), ext(27), ext(39), ext(40), ext(41), ext(43), ext(51), ext(52),
                 ext(53)}},
        KeyCase{"PunctuationByKeyWhenTheConsoleGivesNoCharacter",
                {press(0xBD, 0x0C, 0, LALT), press(0xDB, 0x1A, 0, LALT), press(0xBF, 0x35, 0, LALT)},
                {ext(130), ext(26), ext(53)}},
        KeyCase{"BackspaceAndEnter",
                {press(0x08, 0x0E, 0x08, LALT), press(0x0D, 0x1C, 0x0D, LALT), press(0x0D, 0x1C, 0x0D, LALT | ENH)},
                {ext(14), ext(28), ext(28)}},
        KeyCase{"WithoutCodeGiveNothing",
                {press(0x1B, 0x01, 0x1B, LALT), press(0x31, 0x02, u'!', LALT | SHIFT), press(0x20, 0x39, u' ', LALT),
                 press(0x09, 0x0F, 0x09, LALT), press(0x00, 0x00, u'\u3042', LALT)},
                {none, none, none, none, none}},
        KeyCase{"AltWinsOverCtrl",
                {press(0x41, 0x1E, 0, LALT | LCTRL), press(0x31, 0x02, 0, RALT | RCTRL | SHIFT)},
                {ext(30), ext(120)}},
        // AltGr arrives as Right Alt with Left Ctrl and types its character.
        KeyCase{"AltGrTypesItsCharacter",
                {press(0x51, 0x10, u'@', RALT | LCTRL), press(0xDB, 0x0C, u'\\', RALT | LCTRL)},
                {"@", "\\"}},
        // Alt held while keypad digits type a character code: nothing until
        // Alt is released, whose release carries the character.
        KeyCase{"AltKeypadCode",
                {press(0x12, 0x38, 0, LALT), press(0x62, 0x50, 0, LALT | NUMLOCK), press(0x64, 0x4B, 0, LALT | NUMLOCK),
                 release(press(0x62, 0x50, 0, LALT | NUMLOCK)), release(press(0x12, 0x38, u'A', NUMLOCK))},
                {none, none, none, none, "A"}},
        KeyCase{"AltKeypadCodeWithNumLockOff",
                {press(0x28, 0x50, 0, LALT), press(0x25, 0x4B, 0, LALT), release(press(0x12, 0x38, u'\uFF76', 0))},
                {none, none, "\xb6"}}));

// The control character decides, whichever key produced it: Ctrl-H sends 0x08 and becomes
// Backspace, and Ctrl-J (0x0A) and Ctrl-M (0x0D) both become Enter. Ctrl with the Backspace key
// sends 0x7F, which is Backspace too. Ctrl with a printable character, such as the space, or with
// none gives nothing.
INSTANTIATE_TEST_SUITE_P(
    CtrlKeys, KeyFromEventTest,
    ::testing::Values(
        // The control characters a terminal sends, taken as the POSIX decoder takes their bytes.
        KeyCase{"ControlCharacters",
                {press(0x48, 0x23, 0x08, LCTRL), press(0x4D, 0x32, 0x0D, LCTRL), press(0x4A, 0x24, 0x0A, RCTRL),
                 press(0xDB, 0x1A, 0x1B, LCTRL), press(0x08, 0x0E, 0x7F, LCTRL), press(0x0D, 0x1C, 0x0A, LCTRL)},
                {keys::backspace, keys::enter, keys::enter, keys::esc, keys::backspace, keys::enter}},
        // Keys no page acts on, which still close the key summary.
        KeyCase{"CtrlLettersAreTheirByte",
                {press(0x41, 0x1E, 0x01, LCTRL), press(0x4C, 0x26, 0x0C, LCTRL), press(0x49, 0x17, 0x09, LCTRL),
                 press(0x41, 0x1E, 0x01, LCTRL | SHIFT), press(0xBD, 0x0C, 0x1F, RCTRL)},
                {"\x01", keys::ctrlL, "\t", "\x01", "\x1f"}},
        KeyCase{"WithoutAControlCharacterNothing",
                {press(0x20, 0x39, u' ', LCTRL), press(0x31, 0x02, 0, LCTRL)},
                {none, none}}));

// Expected texts are CP932 bytes: two for a full-width character (U+3042 is 82 a0), one for
// half-width katakana (U+FF76 is b6). Twins are different code points that input methods send for
// one character, so U+301C and U+FF5E must both give 81 60. A pair and a lone half look alike
// here, both giving nothing, which is why the tests below read highSurrogate itself.
INSTANTIATE_TEST_SUITE_P(
    Text, KeyFromEventTest,
    ::testing::Values(
        // Input methods commit text as events without a key (or VK_PACKET).
        KeyCase{"JapaneseFromAnInputMethod",
                {press(0x00, 0x00, u'\u3042'), press(0xE7, 0x00, u'\u6F22'), press(0xE5, 0x00, u'\u5B57'),
                 press(0x00, 0x00, u'\uFF21'), press(0x00, 0x00, u'\u3000')},
                {"\x82\xa0", "\x8a\xbf", "\x8e\x9a", "\x82\x60", "\x81\x40"}},
        KeyCase{"HalfWidthKatakana",
                {press(0x00, 0x00, u'\uFF76'), press(0x00, 0x00, u'\uFF9F'), press(0x00, 0x00, u'\uFF61')},
                {"\xb6", "\xdf", "\xa1"}},
        KeyCase{"InputMethodTwins",
                {press(0x00, 0x00, u'\u301C'), press(0x00, 0x00, u'\uFF5E'), press(0x00, 0x00, u'\u2212'),
                 press(0x00, 0x00, u'\u2016'), press(0x00, 0x00, u'\u00A2'), press(0x00, 0x00, u'\u00A3'),
                 press(0x00, 0x00, u'\u00AC'), press(0x00, 0x00, u'\u2014')},
                {"\x81\x60", "\x81\x60", "\x81\x7c", "\x81\x61", "\x81\x91", "\x81\x92", "\x81\xca", "\x81\x5c"}},
        KeyCase{"CharactersCp932CannotHold",
                {press(0x00, 0x00, u'\u00E9'), press(0x00, 0x00, u'\u0510'), press(0x00, 0x00, 0x80)},
                {none, none, none}},
        KeyCase{"ControlCharactersWithoutAKey",
                {press(0x00, 0x00, 0x0D), press(0x00, 0x00, 0x1B), press(0x00, 0x00, 0x08), press(0x00, 0x00, 0x01)},
                {keys::enter, keys::esc, keys::backspace, "\x01"}},
        // U+1F600 arrives as two events; no CP932 character lies beyond the
        // Basic Multilingual Plane, so the pair gives nothing, and neither
        // half is taken as a character of its own.
        KeyCase{"SurrogatePair",
                {press(0x00, 0x00, 0xD83D), press(0x00, 0x00, 0xDE00), press(0x00, 0x00, u'x')},
                {none, none, "x"}},
        KeyCase{"SurrogatePairAcrossAKeyRelease",
                {press(0xE7, 0x00, 0xD842), release(press(0xE7, 0x00, 0xD842)), press(0xE7, 0x00, 0xDFB7)},
                {none, none, none}},
        KeyCase{"LoneHalvesGiveNothing",
                {press(0x00, 0x00, 0xDE00), press(0x00, 0x00, 0xD83D), press(0x00, 0x00, u'\u3044'),
                 press(0x00, 0x00, 0xDE00)},
                {none, none, "\x82\xa2", none}}));

// The state after a pair is empty again; a high half waits for its partner.
TEST(KeyFromEvent, SurrogateStateIsKeptOnlyUntilTheNextPress) {
  ConsoleKeyState state;
  EXPECT_FALSE(keyFromEvent(press(0x00, 0x00, 0xD83D), state));
  EXPECT_EQ(state.highSurrogate, 0xD83D);
  EXPECT_FALSE(keyFromEvent(release(press(0x00, 0x00, 0xD83D)), state));
  // A release must leave the waiting half alone, because an input method may send the release of
  // the first half before the second half is pressed.
  EXPECT_EQ(state.highSurrogate, 0xD83D);
  EXPECT_FALSE(keyFromEvent(press(0x00, 0x00, 0xDE00), state));
  EXPECT_EQ(state.highSurrogate, 0);
  EXPECT_FALSE(keyFromEvent(press(0x00, 0x00, 0xD83D), state));
  // Any other press drops the waiting half and is still taken as itself. If the half stayed, a low
  // half arriving much later would be paired with it.
  EXPECT_EQ(keyFromEvent(press(0x26, 0x48, 0, ENH), state), keys::up);
  EXPECT_EQ(state.highSurrogate, 0);
}

// Both ends of each half's range pair up, U+DBFF U+DFFF (U+10FFFF, the last
// code point) among them: the high half waits, the low half ends the pair,
// nothing is typed, and the next key is itself.
TEST(KeyFromEvent, SurrogateHalvesAtTheEndsOfTheirRanges) {
  // Four pairs, from D800 DC00 (U+10000) to DBFF DFFF. A range check that is off by one at either
  // end would miss at least one of them.
  for (char16_t high : {char16_t{0xD800}, char16_t{0xDBFF}}) {
    for (char16_t low : {char16_t{0xDC00}, char16_t{0xDFFF}}) {
      // The conversion to int prints the halves as hexadecimal numbers, so a failure inside the
      // loops names its pair, such as "d800 dc00".
      SCOPED_TRACE(testing::Message() << std::hex << int{high} << " " << int{low});
      ConsoleKeyState state;
      EXPECT_FALSE(keyFromEvent(press(0xE7, 0x00, high), state));
      EXPECT_EQ(state.highSurrogate, high);
      EXPECT_FALSE(keyFromEvent(press(0xE7, 0x00, low), state));
      EXPECT_EQ(state.highSurrogate, 0);
      // An ordinary key straight after the pair shows that nothing of it is left to swallow or
      // alter the next press.
      EXPECT_EQ(keyFromEvent(press(0x00, 0x00, u'a'), state), "a");
    }
  }
}

}  // namespace
}  // namespace kx73
