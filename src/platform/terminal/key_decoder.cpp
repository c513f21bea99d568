// Key decoding. Feeding decodes at once every key that is complete and
// keeps only an undecided prefix (ESC, ESC [ 5, the first byte of a UTF-8
// character); that prefix is settled when more bytes come or when it has
// waited out its quiet time.
//
// Sequences: CSI (ESC [) and SS3 (ESC O) cursor, editing and function keys,
// with the modifiers of the xterm form (ESC [ 1 ; 5 D, ESC [ 5 ; 5 ~) and of
// the rxvt forms (ESC [ a, ESC O a, ESC [ 5 ^, ESC [ 5 $, ESC prefixed for
// Alt); the linux console's ESC [ [ A..E for F1..F5; st's ESC [ P (Delete)
// and ESC [ 4 h (Insert); the kitty keyboard protocol's CSI code ; mods u.
// ESC before any other byte is Alt with that key. Every modified key gives
// its own extended code or nothing, never the plain key; sequences nobody
// asked for (focus, mouse, replies) and sequences we do not know are dropped
// whole.
//
// Strings (OSC, DCS, SOS, PM, APC: a terminal's replies and reports) are
// dropped whole up to their ST or BEL however long they are and however
// they are cut into reads; nothing of them is kept but the state. In a
// UTF-8 terminal the C1 controls may also come as single bytes (0x9b for
// ESC [, 0x9d for ESC ] ...) or in their UTF-8 form; in a Shift-JIS
// terminal those bytes are lead bytes of typed characters.
#include "platform/terminal/key_decoder.h"

#include <charconv>
#include <cstdlib>

#include "platform/encoding.h"
#include "platform/keys.h"
#include "platform/text.h"

namespace kx73 {

namespace {

using keys::Editing;
using keys::Modifier;

const std::string pasteEnd = "\x1b[201~";
constexpr std::size_t longestSequence = 32;

bool isControl(unsigned char b) { return b < 0x20 || b == 0x7f; }

// A control byte on its own: CR and LF are Enter, DEL, BS and the tty's
// erase character Backspace, ESC the ESC key (once it is known to start
// nothing), any other its byte (Tab, Ctrl+letters) and NUL no key.
KeyText controlKey(unsigned char b, unsigned char erase) {
  if (b == '\r' || b == '\n') return keys::enter;
  if (b == 0x7f || b == 0x08 || (b == erase && isControl(b) && b != 0)) return keys::backspace;
  if (b == 0x1b) return keys::esc;
  return keys::controlByte(b);
}

// The control byte a terminal outside the protocol sends for Ctrl with the
// key of `code` (xterm's forms, which kitty's own are): the letters, the
// brackets and the backslash, and the digits 3 to 8 as their twins; 0 for
// a key that sends none (Ctrl+2 and Ctrl+Space send NUL, which is no key).
unsigned char controlByteOfCtrl(int code) {
  if (code >= 'a' && code <= 'z') return static_cast<unsigned char>(code - 'a' + 1);
  switch (code) {
    case '[': case '3': return 0x1b;
    case '\\': case '4': return 0x1c;
    case ']': case '5': return 0x1d;
    case '^': case '6': return 0x1e;
    case '_': case '/': case '7': return 0x1f;
    case '?': case '8': return 0x7f;
    default: return 0;
  }
}

// What the front of the bytes holds: `length` bytes make one key, or none
// (an empty key: the bytes are dropped). A length of 0 means that more
// bytes could still change what they are.
struct Match {
  std::size_t length = 0;
  KeyText key;
  bool pasteStart = false;
  bool stringStart = false;  // the introducer of a string: its body follows
  bool overlong = false;     // a sequence too long to keep: the rest goes too
  bool reply = false;        // the terminal's answer to a query, no key
  int keyboardFlags = -1;    // the kitty keyboard protocol's flags, when this is its answer
};

const Match needMore{};

// --- Typed characters ------------------------------------------------------

// One CP932 character as the terminal sends it: passed on as it is, or
// dropped when it is no character.
Match matchShiftJis(std::string_view bytes, bool timedOut) {
  auto b = static_cast<unsigned char>(bytes[0]);
  if (b < 0x80 || (b >= 0xa1 && b <= 0xdf)) return {1, std::string(1, static_cast<char>(b))};
  if (!isLeadByte(b)) return {1, {}};
  if (bytes.size() < 2) return timedOut ? Match{1, {}} : needMore;
  auto trail = static_cast<unsigned char>(bytes[1]);
  bool trailByte = isTrailByte(trail);
  if (!trailByte) return {1, {}};
  std::string_view pair = bytes.substr(0, 2);
  if (cp932CodePoint(pair) == 0) return {2, {}};  // a pair that is no character goes whole
  return {2, std::string(pair)};
}

// A character typed as a code point, in CP932; none when CP932 has no such
// character or it is a control.
KeyText typedCodePoint(char32_t cp) {
  auto converted = codePointToCp932(cp);
  if (!converted || converted->empty() || (converted->size() == 1 && isControl(static_cast<unsigned char>((*converted)[0])))) {
    return {};
  }
  return std::move(*converted);
}

// One UTF-8 character, converted to CP932; dropped when it is malformed or
// CP932 has no such character.
Match matchUtf8(std::string_view bytes, bool timedOut) {
  auto b = static_cast<unsigned char>(bytes[0]);
  if (b < 0x80) return {1, std::string(1, static_cast<char>(b))};
  std::size_t length = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
  if (length == 0) return {1, {}};
  char32_t cp = b & (0x7f >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= bytes.size()) return timedOut ? Match{1, {}} : needMore;
    auto c = static_cast<unsigned char>(bytes[k]);
    if ((c & 0xc0) != 0x80) return {1, {}};
    cp = (cp << 6) | (c & 0x3f);
  }
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < smallest[length] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return {length, {}};
  return {length, typedCodePoint(cp)};
}

Match matchCharacter(std::string_view bytes, bool shiftJis, bool timedOut) {
  return shiftJis ? matchShiftJis(bytes, timedOut) : matchUtf8(bytes, timedOut);
}

// --- Sequences ---------------------------------------------------------------

// The modifiers a sequence carries: xterm's parameter is 1 + a bit set
// (1 Shift, 2 Alt, 4 Ctrl, 8 Meta, which counts as Alt here).
struct Held {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  Modifier strongest() const { return keys::strongest(shift, ctrl, alt); }
  bool any() const { return shift || ctrl || alt; }
};

bool heldFromParameter(int parameter, Held& held) {
  if (parameter < 1) return false;
  int bits = parameter - 1;
  held.shift = held.shift || (bits & 1);
  held.alt = held.alt || (bits & 2) || (bits & 8);
  held.ctrl = held.ctrl || (bits & 4);
  return true;
}

// A printable key under modifiers: itself, Alt's code, or nothing.
KeyText characterKey(char c, const Held& held) {
  if (held.alt) return keys::altKey(c);
  if (held.any()) return {};
  return std::string(1, c);
}

// The key of a letter that ends a CSI or SS3 sequence; empty for none.
KeyText letterKey(char c, const Held& held) {
  switch (c) {
    case 'A': return keys::editingKey(Editing::Up, held.strongest());
    case 'B': return keys::editingKey(Editing::Down, held.strongest());
    case 'C': return keys::editingKey(Editing::Right, held.strongest());
    case 'D': return keys::editingKey(Editing::Left, held.strongest());
    case 'H': return keys::editingKey(Editing::Home, held.strongest());
    case 'F': return keys::editingKey(Editing::End, held.strongest());
    case 'P': return keys::functionKey(1, held.strongest());
    case 'Q': return keys::functionKey(2, held.strongest());
    case 'R': return keys::functionKey(3, held.strongest());
    case 'S': return keys::functionKey(4, held.strongest());
    default: return {};
  }
}

// rxvt's cursor keys by a lower-case final: Shift after CSI, Ctrl after SS3.
KeyText rxvtArrow(char c, Held held) {
  switch (c) {
    case 'a': return keys::editingKey(Editing::Up, held.strongest());
    case 'b': return keys::editingKey(Editing::Down, held.strongest());
    case 'c': return keys::editingKey(Editing::Right, held.strongest());
    case 'd': return keys::editingKey(Editing::Left, held.strongest());
    default: return {};
  }
}

// The key of ESC [ n ~ (or rxvt's ^ $ @ in place of ~) under modifiers.
KeyText numberedKey(int n, Held held) {
  Modifier m = held.strongest();
  switch (n) {
    case 1: case 7: return keys::editingKey(Editing::Home, m);
    case 2: return keys::editingKey(Editing::Insert, m);
    case 3: return keys::editingKey(Editing::Delete, m);
    case 4: case 8: return keys::editingKey(Editing::End, m);
    case 5: return keys::editingKey(Editing::PageUp, m);
    case 6: return keys::editingKey(Editing::PageDown, m);
    case 11: case 12: case 13: case 14: case 15: return keys::functionKey(n - 10, m);
    case 17: case 18: case 19: case 20: case 21: return keys::functionKey(n - 11, m);
    case 23: case 24: return keys::functionKey(n - 12, m);
    default: break;
  }
  // The shifted F3..F10 of rxvt and the linux console (their F13..F20).
  held.shift = true;
  m = held.strongest();
  switch (n) {
    case 25: case 26: return keys::functionKey(n - 22, m);
    case 28: case 29: return keys::functionKey(n - 23, m);
    case 31: case 32: case 33: case 34: return keys::functionKey(n - 24, m);
    default: return {};
  }
}

// The keypad in application mode: ESC O and a letter for a typed character.
char keypadCharacter(char c) {
  switch (c) {
    case 'M': return '\r';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: break;
  }
  if (c >= 'p' && c <= 'y') return static_cast<char>('0' + (c - 'p'));
  return 0;
}

// The numeric parameters of a sequence body ("1;5", "5", ""): an empty
// one is 0, one that is no number -1; a sub-parameter after ':' is ignored.
int parameters(std::string_view body, int* out, int most) {
  int count = 0;
  std::size_t start = 0;
  while (count < most) {
    std::size_t semi = body.find(';', start);
    std::string_view part = body.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    part = part.substr(0, part.find(':'));
    int value = 0;
    if (!part.empty()) {
      auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
      if (error != std::errc{} || end != part.data() + part.size()) value = -1;
    }
    out[count++] = value;
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return count;
}

// Where the sequence whose body begins at `start` (just behind ESC [ or
// ESC O) ends: `last` is the index of its final byte, 0 while more bytes
// are needed, npos when it broke off (the bytes before `stop` are dropped).
struct Extent {
  std::size_t last = 0;
  std::size_t stop = 0;
  bool overlong = false;
};

Extent sequenceExtent(std::string_view bytes, std::size_t start, bool rxvtDollar) {
  for (std::size_t i = start; i < bytes.size(); ++i) {
    if (i >= longestSequence) return {std::string_view::npos, i, true};
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7e) return {i, i + 1};
    // rxvt ends a shifted editing key with '$'; a private sequence uses it
    // as an intermediate byte.
    if (c == '$' && rxvtDollar && i > start) return {i, i + 1};
    if (c < 0x20 || c > 0x3f) return {std::string_view::npos, i};  // no sequence byte: broken off
  }
  return {};
}

// The kitty keyboard protocol's keys: CSI code ; modifiers u, the code a
// Unicode code point or one of the protocol's numbers for the keypad. Each
// gives the key the same terminal's bytes give outside the protocol, so
// that pushing the mode changes nothing but the wait after ESC.
KeyText kittyKey(int code, const Held& held, unsigned char erase) {
  constexpr int keypad0 = 57399;
  constexpr int keypadEnter = keypad0 + 15;
  switch (code) {
    // ESC, Enter and Backspace with Shift or Ctrl are those keys, as the
    // ESC, ^M, ^? and ^H that other terminals send for them; with Alt, ESC
    // has no code.
    case 27: return held.alt ? KeyText{} : keys::esc;
    case 13: case keypadEnter: return held.alt ? keys::altKey('\r') : keys::enter;
    case 8: case 127: return held.alt ? keys::altKey('\x08') : keys::backspace;
    // Tab and Shift+Tab as the bytes other terminals send.
    case 9:
      if (held.alt || held.ctrl) return {};
      return held.shift ? keys::shiftTab : keys::controlByte('\t');
    default: break;
  }
  // Ctrl with a key of the main block as its control byte, so that the
  // tty's signal characters (Ctrl-C, Ctrl-Z, the backslash's QUIT) are
  // recognised as they are outside the protocol.
  if (held.ctrl && !held.alt && code < 0x80) {
    unsigned char b = controlByteOfCtrl(code);
    return b ? controlKey(b, erase) : KeyText{};
  }
  // KP_0 .. KP_9, then . / * - + Enter = , and the keypad's own cursor and editing keys.
  if (code >= keypad0 && code <= keypad0 + 9) return characterKey(static_cast<char>('0' + (code - keypad0)), held);
  static constexpr char keypadText[] = "./*-+\r=,";
  if (code >= keypad0 + 10 && code <= keypad0 + 17) return characterKey(keypadText[code - keypad0 - 10], held);
  static constexpr Editing keypadEditing[] = {Editing::Left, Editing::Right, Editing::Up,  Editing::Down,  Editing::PageUp,
                                              Editing::PageDown, Editing::Home, Editing::End, Editing::Insert, Editing::Delete};
  if (code >= keypad0 + 18 && code <= keypad0 + 27) return keys::editingKey(keypadEditing[code - keypad0 - 18], held.strongest());
  if (code >= 0x20 && code < 0x7f) return characterKey(static_cast<char>(code), held);
  // The private use area holds the protocol's other keys (F13, media keys ...), never text.
  const bool privateUse = code >= 0xe000 && code <= 0xf8ff;
  if (code >= 0xa0 && code <= 0x10ffff && !privateUse && !held.any()) return typedCodePoint(static_cast<char32_t>(code));
  return {};
}

// ESC [ ... (or the C1 control CSI), its body from `start`: `held` already
// carries an Alt given by an ESC in front.
Match matchCsi(std::string_view bytes, std::size_t start, bool timedOut, Held held, const KeyDecoder::Options& options) {
  const bool escForm = bytes[0] == '\x1b';
  // The linux console's F1..F5: ESC [ [ A..E.
  if (bytes.size() > start && bytes[start] == '[') {
    if (bytes.size() < start + 2) return timedOut ? Match{start + 1, {}} : needMore;
    char c = bytes[start + 1];
    return {start + 2, c >= 'A' && c <= 'E' ? keys::functionKey(c - 'A' + 1, held.strongest()) : KeyText{}};
  }
  // An X10 mouse report: ESC [ M and three bytes of any value. ESC [ M
  // alone is st's Ctrl+Delete.
  if (bytes.size() > start && bytes[start] == 'M') {
    if (bytes.size() >= start + 4) return {start + 4, {}};
    if (!timedOut) return needMore;
    held.ctrl = true;
    if (bytes.size() == start + 1) return {start + 1, keys::editingKey(Editing::Delete, held.strongest())};
    return {bytes.size(), {}};
  }
  bool privateForm = bytes.size() > start && bytes[start] >= 0x3c && bytes[start] <= 0x3f;
  Extent extent = sequenceExtent(bytes, start, !privateForm);
  if (extent.last == std::string_view::npos) return {extent.stop, {}, false, false, extent.overlong};
  if (extent.last == 0) {
    if (!timedOut) return needMore;
    // Never completed. ESC [ alone is Alt+[; anything longer goes whole.
    if (escForm && bytes.size() == 2 && !held.any()) return {2, keys::altKey('[')};
    return {bytes.size(), {}};
  }
  std::string_view body = bytes.substr(start, extent.last - start);
  char finalByte = bytes[extent.last];
  Match whole{extent.last + 1, {}};
  // Private forms (ESC [ ? ..., ESC [ < ...) are replies and mouse reports;
  // ESC [ ? flags u answers the kitty keyboard protocol's query.
  if (privateForm) {
    whole.reply = true;
    if (finalByte == 'u' && body[0] == '?') {
      int flags = 0;
      auto [end, error] = std::from_chars(body.data() + 1, body.data() + body.size(), flags);
      if (error == std::errc{} && end == body.data() + body.size()) whole.keyboardFlags = flags;
    }
    return whole;
  }
  int params[3] = {0, 0, 0};
  int count = parameters(body, params, 3);
  if (finalByte == '~' && params[0] == 200 && count == 1) {
    whole.pasteStart = true;
    return whole;
  }
  switch (finalByte) {
    case '~': case '^': case '$': case '@':
      if (count > 2 || params[0] <= 0) return whole;
      if (count == 2 && !heldFromParameter(params[1], held)) return whole;
      if (finalByte == '^' || finalByte == '@') held.ctrl = true;
      if (finalByte == '$' || finalByte == '@') held.shift = true;
      whole.key = numberedKey(params[0], held);
      return whole;
    case 'a': case 'b': case 'c': case 'd':
      if (!body.empty()) return whole;
      held.shift = true;
      whole.key = rxvtArrow(finalByte, held);
      return whole;
    case 'u':
      // code[:alternates] ; modifiers[:event] ; text. Caps Lock and Num
      // Lock (64, 128) are states, not modifiers of the key.
      if (params[0] <= 0) return whole;
      if (count >= 2 && params[1] != 0 && !heldFromParameter(params[1] > 0 ? ((params[1] - 1) & ~0xc0) + 1 : -1, held)) return whole;
      whole.key = kittyKey(params[0], held, options.erase);
      return whole;
    default:
      break;
  }
  // st's Delete and Insert: the final alone, and 4 h (its insert mode's
  // code). With parameters, and from a terminal speaking the kitty
  // protocol, P is F1.
  if (finalByte == 'P' && body.empty() && !options.kittyProtocol) {
    whole.key = keys::editingKey(Editing::Delete, held.strongest());
    return whole;
  }
  if (finalByte == 'h') {
    if (body == "4") whole.key = keys::editingKey(Editing::Insert, held.strongest());
    return whole;
  }
  // A letter final: no parameter, "1;m", or the modifier alone.
  if (count > 2) return whole;
  if (count == 2 && (params[0] > 1 || !heldFromParameter(params[1], held))) return whole;
  if (count == 1 && params[0] < 0) return whole;
  if (count == 1 && params[0] > 1) heldFromParameter(params[0], held);
  if (finalByte == 'Z' && body.empty()) {
    // Back tab, which terminals send for Shift+Tab.
    if (!held.any()) whole.key = keys::shiftTab;
    return whole;
  }
  whole.key = letterKey(finalByte, held);
  return whole;
}

// ESC O ... (or the C1 control SS3), its body from `start`: cursor keys,
// F1..F4 and the keypad, with the modifier as a parameter in some
// terminals' forms (ESC O 5 A, ESC O 1 ; 2 P).
Match matchSs3(std::string_view bytes, std::size_t start, bool timedOut, Held held) {
  if (bytes.size() <= start) {
    if (!timedOut) return needMore;
    return held.any() || bytes[0] != '\x1b' ? Match{start, {}} : Match{start, keys::altKey('O')};
  }
  Extent extent = sequenceExtent(bytes, start, false);
  if (extent.last == std::string_view::npos) return {extent.stop, {}, false, false, extent.overlong};
  if (extent.last == 0) return timedOut ? Match{bytes.size(), {}} : needMore;
  std::string_view body = bytes.substr(start, extent.last - start);
  char finalByte = bytes[extent.last];
  Match whole{extent.last + 1, {}};
  if (!body.empty()) {
    int params[3] = {0, 0, 0};
    int count = parameters(body, params, 3);
    if (count > 2) return whole;
    if (!heldFromParameter(params[count - 1], held)) return whole;
    if (count == 2 && params[0] > 1) return whole;
  }
  if (finalByte >= 'a' && finalByte <= 'd') {
    held.ctrl = true;
    whole.key = rxvtArrow(finalByte, held);
  } else if (char c = keypadCharacter(finalByte)) {
    whole.key = characterKey(c, held);
  } else {
    whole.key = letterKey(finalByte, held);
  }
  return whole;
}

// The final byte of a string's introducer after ESC: OSC ], DCS P, SOS X,
// PM ^, APC _.
bool introducesString(unsigned char c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }

// ESC and a string introducer. With more at once it starts a string; alone
// once its time is up, or with another ESC behind it, it is Alt with that key.
Match matchStringIntroducer(std::string_view bytes, bool timedOut) {
  if (bytes.size() == 2) return timedOut ? Match{2, keys::altKey(bytes[1])} : needMore;
  if (bytes[2] == '\x1b') {
    if (bytes.size() == 3) return timedOut ? Match{2, keys::altKey(bytes[1])} : needMore;
    if (bytes[3] == '\\') return {4, {}};  // an empty string
    return {2, keys::altKey(bytes[1])};
  }
  Match m{2, {}};
  m.stringStart = true;
  return m;
}

// ESC and what follows it.
Match matchEscape(std::string_view bytes, bool timedOut, const KeyDecoder::Options& options) {
  const unsigned char erase = options.erase;
  if (bytes.size() == 1) return timedOut ? Match{1, keys::esc} : needMore;
  auto second = static_cast<unsigned char>(bytes[1]);
  if (second == '[') return matchCsi(bytes, 2, timedOut, {}, options);
  if (second == 'O') return matchSs3(bytes, 2, timedOut, {});
  if (introducesString(second)) return matchStringIntroducer(bytes, timedOut);
  if (second == 0x1b) {
    // ESC ESC is ESC then ESC, so that a double press still saves; only a
    // sequence behind the second ESC makes it rxvt's Alt with that key.
    if (bytes.size() == 2) return timedOut ? Match{1, keys::esc} : needMore;
    if (bytes[2] != '[' && bytes[2] != 'O') return {1, keys::esc};
    Held alt;
    alt.alt = true;
    std::string_view inner = bytes.substr(1);
    Match m = bytes[2] == '[' ? matchCsi(inner, 2, timedOut, alt, options) : matchSs3(inner, 2, timedOut, alt);
    if (m.length == 0) return needMore;
    // No Alt form: the first ESC is a key of its own.
    if (m.pasteStart || m.reply) return {1, keys::esc};
    m.length += 1;
    return m;
  }
  if (second == '\r' || second == '\n') return {2, keys::altKey('\r')};
  if (second == 0x7f || second == 0x08 || (second == erase && isControl(second) && second != 0)) {
    return {2, keys::altKey('\x08')};
  }
  if (isControl(second)) {
    // Ctrl+Alt with a letter: Alt wins, as on the PC keyboard.
    if (second >= 0x01 && second <= 0x1a && second != 0x09) return {2, keys::altKey(static_cast<char>('a' + second - 1))};
    if (second == 0x1c) return {2, keys::altKey('\\')};
    if (second == 0x1d) return {2, keys::altKey(']')};
    return {2, {}};
  }
  if (second < 0x80) return {2, keys::altKey(static_cast<char>(second))};
  // Alt with a character beyond ASCII has no code: the whole character goes.
  Match character = matchCharacter(bytes.substr(1), options.shiftJis, timedOut);
  if (character.length == 0) return needMore;
  return {1 + character.length, {}};
}

// The length of a C1 control at the front of a UTF-8 terminal's bytes: 1 as
// a single byte, 2 in its UTF-8 form; 0 for none.
std::size_t c1Length(std::string_view bytes) {
  auto b = static_cast<unsigned char>(bytes[0]);
  if (b >= 0x80 && b <= 0x9f) return 1;
  if (b != 0xc2 || bytes.size() < 2) return 0;
  auto c = static_cast<unsigned char>(bytes[1]);
  return c >= 0x80 && c <= 0x9f ? 2 : 0;
}

// A C1 control of `length` bytes: CSI and SS3 as after ESC, the string
// introducers start a string, any other means nothing.
Match matchC1(std::string_view bytes, std::size_t length, bool timedOut, const KeyDecoder::Options& options) {
  switch (static_cast<unsigned char>(bytes[length - 1])) {
    case 0x9b: return matchCsi(bytes, length, timedOut, {}, options);
    case 0x8f: return matchSs3(bytes, length, timedOut, {});
    case 0x90: case 0x98: case 0x9d: case 0x9e: case 0x9f: {
      Match m{length, {}};
      m.stringStart = true;
      return m;
    }
    default: return {length, {}};
  }
}

}  // namespace

KeyDecoder::KeyDecoder(Options options) : options_(options) {}

int KeyDecoder::escDelayFrom(const char* value, int fallback) {
  if (value == nullptr || *value == '\0') return fallback;
  int n = 0;
  std::string_view text(value);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc{} || end != text.data() + text.size() || n < 0 || n > 10000) return fallback;
  return n;
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, bool waiting) {
  if (bytes.empty()) return;
  if (inPaste_ && !waiting && nowMs - lastInput_ >= options_.pasteQuietMs) inPaste_ = false;
  if (inString_ && !waiting && nowMs - lastInput_ >= options_.stringQuietMs) inString_ = false;
  lastInput_ = nowMs;
  // A prefix whose time ran out before these bytes came is settled alone.
  if (!buffer_.empty() && !waiting && timedOut(nowMs)) decode(true);
  std::size_t before = buffer_.size();
  buffer_.append(bytes);
  decode(false);
  // The prefix left now starts in these bytes, or is the old one grown. One
  // grown by bytes found waiting gets its time afresh: the rest of it may
  // still be on its way.
  std::size_t consumed = before + bytes.size() - buffer_.size();
  if (!buffer_.empty() && (consumed >= before || waiting)) pendingSince_ = nowMs;
}

std::optional<KeyText> KeyDecoder::next(std::int64_t nowMs) {
  if (inPaste_ && nowMs - lastInput_ >= options_.pasteQuietMs) inPaste_ = false;
  if (inString_ && nowMs - lastInput_ >= options_.stringQuietMs) inString_ = false;
  if (keys_.empty() && !buffer_.empty() && timedOut(nowMs)) decode(true);
  if (keys_.empty()) return std::nullopt;
  KeyText key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

int KeyDecoder::timeoutMs(std::int64_t nowMs) const {
  std::int64_t due;
  if (!buffer_.empty()) {
    due = pendingSince_ + options_.escDelayMs;
  } else if (inPaste_) {
    due = lastInput_ + options_.pasteQuietMs;
  } else {
    return -1;
  }
  return due <= nowMs ? 0 : static_cast<int>(due - nowMs);
}

void KeyDecoder::discardKeys() {
  keys_.clear();
  buffer_.clear();
  inLongSequence_ = false;
}

void KeyDecoder::emit(KeyText key) {
  if (key.empty()) return;
  if (!inPaste_) {
    keys_.push_back(std::move(key));
  } else if (pasted_ < options_.pasteLimit) {
    keys_.push_back(std::move(key));
    ++pasted_;
  }
}

// Decodes over a view of the buffer, then drops what was consumed at once.
void KeyDecoder::decode(bool timedOut) {
  rest_ = buffer_;
  while (!rest_.empty()) {
    Step step = inPaste_ ? decodePasted(timedOut) : inString_ ? decodeString(timedOut) : decodeKey(timedOut);
    if (step == Step::NeedMore) break;
  }
  buffer_.erase(0, buffer_.size() - rest_.size());
  rest_ = {};
}

KeyDecoder::Step KeyDecoder::decodeKey(bool timedOut) {
  auto b = static_cast<unsigned char>(rest_[0]);
  if (inLongSequence_) {
    // Up to and with its final byte; any other byte ends it and is a key.
    if (b >= 0x20 && b <= 0x7e) {
      consume(1);
      inLongSequence_ = b < 0x40;
      return Step::Done;
    }
    inLongSequence_ = false;
  }
  Match m;
  std::size_t c1 = 0;
  if (b == 0x1b) {
    m = matchEscape(rest_, timedOut, options_);
  } else if (!options_.shiftJis && (c1 = c1Length(rest_)) > 0) {
    m = matchC1(rest_, c1, timedOut, options_);
  } else if (isControl(b)) {
    m = {1, controlKey(b, options_.erase)};
  } else {
    m = matchCharacter(rest_, options_.shiftJis, timedOut);
  }
  if (m.length == 0) return Step::NeedMore;
  consume(m.length);
  if (m.pasteStart) {
    inPaste_ = true;
    pasted_ = 0;
  }
  if (m.stringStart) {
    inString_ = true;
    stringOwed_ = 0;
  }
  if (m.keyboardFlags >= 0) keyboardFlags_ = m.keyboardFlags;
  inLongSequence_ = m.overlong;
  emit(std::move(m.key));
  return Step::Done;
}

// Inside a string: everything up to its end is dropped as it comes. It ends
// with BEL or ST (ESC \, in a UTF-8 terminal also the C1 byte 0x9c or its
// UTF-8 form), is cut off by CAN or SUB, and any other ESC ends it and
// starts what follows. In a UTF-8 terminal the string's characters are
// followed byte by byte, so that a 0x9c inside one (as in U+201C) is no ST.
KeyDecoder::Step KeyDecoder::decodeString(bool timedOut) {
  auto b = static_cast<unsigned char>(rest_[0]);
  if (stringOwed_ > 0 && (b & 0xc0) == 0x80) {
    --stringOwed_;
    consume(1);
    if (stringLead_ == 0xc2 && b == 0x9c) inString_ = false;
    return Step::Done;
  }
  stringOwed_ = 0;
  if (b == 0x07 || b == 0x18 || b == 0x1a || (b == 0x9c && !options_.shiftJis)) {
    consume(1);
    inString_ = false;
    return Step::Done;
  }
  if (b == 0x1b) {
    // ESC alone waits for its second byte; settled by time, it is the ESC key.
    if (rest_.size() < 2 && !timedOut) return Step::NeedMore;
    if (rest_.size() >= 2 && rest_[1] == '\\') consume(2);
    inString_ = false;
    return Step::Done;
  }
  if (!options_.shiftJis && b >= 0xc2 && b <= 0xf4) {
    stringLead_ = b;
    stringOwed_ = b < 0xe0 ? 1 : b < 0xf0 ? 2 : 3;
  }
  consume(1);
  return Step::Done;
}

// Pasted text arrives as typed characters; line breaks and every other
// control byte are dropped, and only the end marker ends it.
KeyDecoder::Step KeyDecoder::decodePasted(bool timedOut) {
  auto b = static_cast<unsigned char>(rest_[0]);
  if (b == 0x1b) {
    if (rest_.compare(0, pasteEnd.size(), pasteEnd) == 0) {
      consume(pasteEnd.size());
      inPaste_ = false;
      return Step::Done;
    }
    if (!timedOut && pasteEnd.compare(0, rest_.size(), rest_) == 0) return Step::NeedMore;
    consume(1);
    return Step::Done;
  }
  if (isControl(b)) {
    consume(1);
    return Step::Done;
  }
  Match m = matchCharacter(rest_, options_.shiftJis, timedOut);
  if (m.length == 0) return Step::NeedMore;
  consume(m.length);
  emit(std::move(m.key));
  return Step::Done;
}

}  // namespace kx73
