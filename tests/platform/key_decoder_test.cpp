// Key decoding from terminal bytes: sequences, control keys, typed UTF-8 and
// Shift-JIS, bracketed paste, and the ESC quiet time as a parameter.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/hex_bytes.h"

namespace kx73 {
namespace {

// Bytes arriving at a time.
struct Chunk {
  // Milliseconds on a clock the test makes up. The decoder is told the time with each call, so a
  // case can let a quiet time run out without sleeping and gives the same result on a slow
  // machine.
  std::int64_t at;
  // Raw terminal bytes. A plain literal ends at its first NUL, so an input holding one is built
  // with an explicit length. A hex escape also takes in every hex digit behind it, which is why
  // literals are cut as in "\x1b" "a": written in one piece, the a would become part of the
  // escape.
  std::string bytes;
  // Set, it says that the late time proves no pause, since the bytes may have come long before
  // they were read. ESC at 0 and "a" at 40 is Alt+A with the flag; ESC at 0 and "q" at 40 without
  // it is Esc and then q.
  bool waiting = false;  // found already there when the reader looked
};

// One row of a table suite, filled by position, so the order of the members is part of how every
// row is written. A new member belongs at the end with a default, as shiftJis has, or the rows
// have to change with it.
struct DecodeCase {
  // Becomes the last part of the test's name, so it has to be unique within its suite and made of
  // letters, digits or underscores, or GoogleTest refuses it.
  const char* name;
  std::vector<Chunk> input;
  // Chosen to fall before or after the end of a wait. With a lone ESC at 0, reading at 24 expects
  // nothing and reading at 25 expects Esc.
  std::int64_t readAt;  // keys are taken at this time
  // In the order they come out. Typed characters are expected as Shift-JIS bytes whatever the
  // input encoding, so the UTF-8 input あ is listed as 82 A0.
  std::vector<KeyText> keys;
  // The encoding of the input bytes. It also decides what 0x80 to 0x9F mean: 9B 41 is one typed
  // character here, while in UTF-8 input 9B followed by A is the Up key.
  bool shiftJis = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecodeCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Feeds each chunk and takes the keys ready at its time, then those ready at readAt.
std::vector<KeyText> decodeAll(KeyDecoder& decoder, const std::vector<Chunk>& input, std::int64_t readAt) {
  std::vector<KeyText> keys;
  // Keys are drained after each chunk, as a reader would do, so what is already complete is not
  // held back until later bytes come. No call falls between two chunks: for ESC at 0 and "q" at 40
  // the decoder must see from the later time alone that the ESC's wait ended at 25, and still give
  // Esc before q.
  for (const Chunk& chunk : input) {
    decoder.feed(chunk.bytes, chunk.at, chunk.waiting);
    while (auto key = decoder.next(chunk.at)) keys.push_back(*key);
  }
  while (auto key = decoder.next(readAt)) keys.push_back(*key);
  // Bytes still undecided at readAt stay in the decoder and leave no trace here. An empty result
  // can therefore mean dropped or still waiting, which is why many cases for dropped input end
  // with an ordinary letter that must come through.
  return keys;
}

// Turns keys into one string that can be compared and read in a failure message, since most keys
// hold unprintable bytes. No keys give an empty string.
std::string show(const std::vector<KeyText>& keys) {
  std::string out;
  for (const KeyText& k : keys) {
    // The brackets keep the borders between keys, so two keys of one byte differ from one key of
    // two bytes. Without them a character pair wrongly split into halves would pass.
    out += '[' + test::hexBytes(k) + ']';
  }
  return out;
}

// Holds no state. The table suites below share its single test body and differ in their prefix, so
// a case name such as SplitAcrossReads may appear in more than one of them.
class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesKeyTexts) {
  const DecodeCase& c = GetParam();
  KeyDecoder::Options options;
  // The other options keep their defaults, and the rows rely on that: the times in the tables are
  // laid around a default ESC wait of 25 ms.
  options.shiftJis = c.shiftJis;
  KeyDecoder decoder(options);
  // The shown forms are compared rather than the vectors, so a mismatch prints both key lists in
  // hex.
  EXPECT_EQ(show(decodeAll(decoder, c.input, c.readAt)), show(c.keys));
}

// The plain function keys count up from F1: F5 is 59 + 4 = 63 and F10 is 59 + 9 = 68. F12 does not
// continue the run and has 134.
const KeyText f1 = keys::extended(59);
const KeyText f5 = keys::extended(63);
const KeyText f10 = keys::extended(68);
const KeyText f12 = keys::extended(134);
// Lets the tables write a code as a plain number. The cast keeps codes above 127, such as 163,
// intact where char is signed; the argument has to lie within 0 to 255.
KeyText code(int c) { return keys::extended(static_cast<unsigned char>(c)); }

// Mostly unmodified keys in the different spellings terminals use, such as eight forms for Home
// and End. Dropped input is followed by an "a", which shows that the decoder picks up again at the
// right byte; a decoder stuck in a sequence would give no key either. The split case arrives at 0,
// 3 and 6, well within the wait. ESC [ Z is Shift+Tab, but with a further ESC in front it gives
// nothing, neither an Esc nor a second Shift+Tab.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeTest,
    ::testing::Values(
        DecodeCase{"CsiUp", {{0, "\x1b[A"}}, 0, {keys::up}},
        DecodeCase{"CsiDownRightLeft", {{0, "\x1b[B\x1b[C\x1b[D"}}, 0, {keys::down, keys::right, keys::left}},
        DecodeCase{"Ss3Arrows", {{0, "\x1bOA\x1bOB\x1bOC\x1bOD"}}, 0, {keys::up, keys::down, keys::right, keys::left}},
        DecodeCase{"PageUpPageDownDelete", {{0, "\x1b[5~\x1b[6~\x1b[3~"}}, 0, {keys::pageUp, keys::pageDown, keys::del}},
        DecodeCase{"HomeEndForms",
                   {{0, "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}},
                   0,
                   {keys::home, keys::end, keys::home, keys::end, keys::home, keys::end, keys::home, keys::end}},
        DecodeCase{"Insert", {{0, "\x1b[2~"}}, 0, {keys::insert}},
        DecodeCase{"FunctionKeys", {{0, "\x1bOP\x1b[15~\x1b[21~\x1b[24~\x1b[[A\x1b[1;2P"}}, 0, {f1, f5, f10, f12, f1, code(84)}},
        DecodeCase{"ModifierParameters", {{0, "\x1b[5;5~\x1b[1;5A\x1b[3;2~\x1b[6;3~"}}, 0, {code(132), code(141), code(161)}},
        DecodeCase{"UnknownAndUnaskedDropped", {{0, "\x1b[I\x1b[O\x1b[<0;10;5M\x1b[?1;2c\x1b[99~a"}}, 0, {"a"}},
        DecodeCase{"BackTabIsShiftTab", {{0, "\x1b[Z\x1b\x1b[Z"}}, 0, {keys::shiftTab}},
        DecodeCase{"SplitAcrossReads", {{0, "\x1b["}, {3, "5"}, {6, "~"}}, 6, {keys::pageUp}},
        // A terminal left in keypad application mode types its keypad's characters.
        DecodeCase{"KeypadApplicationMode",
                   {{0, "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn\x1bOl\x1bOX\x1bOM"}},
                   0,
                   {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-", "*", "/", ".", ",", "=", keys::enter}},
        // st sends these where others send ESC [ 3 ~ and ESC [ 2 ~; P with a
        // parameter stays a modified F1.
        DecodeCase{"StDeleteAndInsert", {{0, "\x1b[P\x1b[4h\x1b\x1b[P\x1b[1;5P\x1b[1;2P"}}, 0,
                   {keys::del, keys::insert, code(163), code(94), code(84)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Modified keys give their own codes or nothing, never the plain key.
INSTANTIATE_TEST_SUITE_P(
    ModifiedKeys, DecodeTest,
    ::testing::Values(
        DecodeCase{"CtrlArrows", {{0, "\x1b[1;5D\x1b[1;5C\x1b[1;5A\x1b[1;5B"}}, 0, {code(115), code(116), code(141), code(145)}},
        DecodeCase{"CtrlPageKeysHomeEnd", {{0, "\x1b[5;5~\x1b[6;5~\x1b[1;5H\x1b[1;5F\x1b[7;5~\x1b[4;5~"}}, 0,
                   {code(132), code(118), code(119), code(117), code(119), code(117)}},
        DecodeCase{"CtrlInsertDelete", {{0, "\x1b[2;5~\x1b[3;5~"}}, 0, {code(146), code(147)}},
        DecodeCase{"AltEditingKeys", {{0, "\x1b[1;3A\x1b[1;3D\x1b[5;3~\x1b[6;3~\x1b[2;3~\x1b[3;3~\x1b[1;3H\x1b[1;3F"}}, 0,
                   {code(152), code(155), code(153), code(161), code(162), code(163), code(151), code(159)}},
        DecodeCase{"ShiftEditingKeysGiveNothing", {{0, "\x1b[1;2A\x1b[1;2D\x1b[5;2~\x1b[6;2~\x1b[2;2~\x1b[3;2~\x1b[1;2H\x1b[1;2Fz"}}, 0, {"z"}},
        DecodeCase{"AltWinsOverCtrlOverShift", {{0, "\x1b[1;7D\x1b[1;6D\x1b[1;8D\x1b[6;6~\x1b[1;9D"}}, 0,
                   {code(155), code(115), code(155), code(118), code(155)}},
        DecodeCase{"ModifierOnlyParameterAndSs3Forms", {{0, "\x1b[5D\x1bO5C\x1bO1;3A\x1b[1;1A"}}, 0,
                   {code(115), code(116), code(152), keys::up}},
        DecodeCase{"FunctionKeysWithModifiers",
                   {{0, "\x1b[1;5P\x1b[1;3Q\x1b[15;2~\x1b[21;5~\x1b[23;2~\x1b[24;5~\x1b[23;3~\x1bO2S\x1b[24;1~"}}, 0,
                   {code(94), code(105), code(88), code(103), code(135), code(138), code(139), code(87), f12}},
        DecodeCase{"RxvtShiftAndCtrlForms", {{0, "\x1b[a\x1b[d\x1bOa\x1bOd\x1b[5^\x1b[6^\x1b[7^\x1b[8^\x1b[3^\x1b[2$\x1b[5@"}}, 0,
                   {code(141), code(115), code(132), code(118), code(119), code(117), code(147), code(132)}},
        DecodeCase{"RxvtFunctionKeyForms", {{0, "\x1b[11^\x1b[24^\x1b[23$\x1b[24@\x1b[25~\x1b[29~\x1b[34~"}}, 0,
                   {code(94), code(138), code(135), code(138), code(86), code(89), code(93)}},
        DecodeCase{"RxvtAltIsAnEscInFront", {{0, "\x1b\x1b[A\x1b\x1b[5~\x1b\x1bOD\x1b\x1b[11~\x1b\x1b[[A\x1b\x1b[1;5C"}}, 0,
                   {code(152), code(153), code(155), code(104), code(104), code(157)}},
        DecodeCase{"UnknownFormsDroppedWhole",
                   {{0, "\x1b[1;5Z\x1b[E\x1b[200;5~\x1b[1;2;3A\x1b[5;=~\x1b[2;5A\x1bO0A\x1bOZ\x1b[0~\x1b[201~\x1b[3h\x1b[4;2h" "b"}}, 0, {"b"}},
        DecodeCase{"OverlongSequenceDropped", {{0, "\x1b[" + std::string(40, '1') + "~c"}}, 0, {"c"}},
        DecodeCase{"OverlongSequenceAcrossReadsDropped", {{0, "\x1b[" + std::string(40, '1')}, {5, "2;3~d"}}, 5, {"d"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ESC with another byte at once is Alt with that key.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, DecodeTest,
    ::testing::Values(
        DecodeCase{"LettersEitherCase", {{0, "\x1b" "a\x1b" "A\x1bq\x1bM\x1bz"}}, 0, {code(30), code(30), code(16), code(50), code(44)}},
        DecodeCase{"DigitsMinusEquals", {{0, "\x1b" "1\x1b" "9\x1b" "0\x1b-\x1b="}}, 0, {code(120), code(128), code(129), code(130), code(131)}},
        DecodeCase{"Punctuation", {{0, "\x1b]\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/"}}, 0,
                   {code(27), code(39), code(40), code(41), code(43), code(51), code(52), code(53)}},
        DecodeCase{"BackspaceAndEnter", {{0, "\x1b\x7f\x1b\x08\x1b\r\x1b\n"}}, 0, {code(14), code(14), code(28), code(28)}},
        DecodeCase{"CtrlAltLetterIsAltLetter", {{0, "\x1b\x01\x1b\x1a"}}, 0, {code(30), code(44)}},
        DecodeCase{"WithoutACodeNothing", {{0, std::string("\x1b!\x1b \x1b\t\x1b~\x1b\x00x", 12)}}, 0, {"x"}},
        DecodeCase{"BeyondAsciiDroppedWhole", {{0, "\x1bあ漢"}}, 0, {"\x8a\xbf"}},
        DecodeCase{"BeyondAsciiShiftJis", {{0, "\x1b\x82\xa0\x1b\xb1" "d"}}, 0, {"d"}, true},
        DecodeCase{"BracketAndOAloneAfterQuietTime", {{0, "\x1b["}, {30, "\x1bO"}}, 60, {code(26), code(24)}},
        DecodeCase{"ByteWithinTheQuietTime", {{0, "\x1b"}, {20, "s"}}, 20, {code(31)}},
        DecodeCase{"SequenceHalvesWithinTheQuietTime", {{0, "\x1b"}, {10, "[1;"}, {20, "5D"}}, 20, {code(115)}}),
    [](const auto& info) { return std::string(info.param.name); });

// CR and LF in one read are two Enters, not one line break. DEL and Ctrl+H both mean Backspace, so
// 08 is the exception among the control bytes that pass as themselves. The NUL row gives its
// length of 2, since the bare literal would be an empty input and test nothing.
INSTANTIATE_TEST_SUITE_P(
    ControlKeys, DecodeTest,
    ::testing::Values(DecodeCase{"DeleteAndCtrlHAreBackspace", {{0, "\x7f\x08"}}, 0, {keys::backspace, keys::backspace}},
                      DecodeCase{"CrAndLfAreEnter", {{0, "\r\n"}}, 0, {keys::enter, keys::enter}},
                      DecodeCase{"PrintableAscii", {{0, "a7 ~\\"}}, 0, {"a", "7", " ", "~", "\\"}},
                      // Keys no page acts on, which still close the key summary.
                      DecodeCase{"TabAndCtrlLettersAreTheirByte", {{0, "\x01\t\x0c\x1a\x1f" "b"}}, 0,
                                 {"\x01", "\t", keys::ctrlL, "\x1a", "\x1f", "b"}},
                      DecodeCase{"NulIsNoKey", {{0, std::string("\0b", 2)}}, 0, {"b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The wait runs from the ESC, not from the last byte: with ESC [ at 0 and 5 at 20 it is over at
// 25, so the ~ at 30 is typed as a character and the unfinished part vanishes. Bytes found waiting
// start the time afresh: an ESC found at 40 waits until 65, so [B at 60 still makes Down. An ESC
// ending a read at 20 likewise lasts until 45. When time runs out, ESC O alone is Alt+O, while ESC
// [ 5, which already holds a parameter, is dropped.
INSTANTIATE_TEST_SUITE_P(
    Escape, DecodeTest,
    ::testing::Values(DecodeCase{"LoneEscWaitsItsQuietTime", {{0, "\x1b"}}, 24, {}},
                      DecodeCase{"LoneEscAfterQuietTime", {{0, "\x1b"}}, 25, {keys::esc}},
                      DecodeCase{"EscThenPrintableAtOnce", {{0, "\x1bx"}}, 0, {code(45)}},
                      DecodeCase{"EscThenEnterAtOnce", {{0, "\x1b\r"}}, 0, {code(28)}},
                      DecodeCase{"TwoEscsWaitForWhatFollows", {{0, "\x1b\x1b"}}, 0, {}},
                      DecodeCase{"TwoEscsAfterQuietTime", {{0, "\x1b\x1b"}}, 30, {keys::esc, keys::esc}},
                      DecodeCase{"TwoEscsThenAByte", {{0, "\x1b\x1bx"}}, 0, {keys::esc, code(45)}},
                      DecodeCase{"TwoEscsReadApart", {{0, "\x1b"}, {40, "\x1b"}}, 80, {keys::esc, keys::esc}},
                      DecodeCase{"EscThenArrowIsAltArrow", {{0, "\x1b\x1b[A"}}, 0, {code(152)}},
                      DecodeCase{"UnfinishedCsiAfterQuietTimeDroppedWhole", {{0, "\x1b[5"}, {30, "e"}}, 30, {"e"}},
                      DecodeCase{"UnfinishedSs3AfterQuietTime", {{0, "\x1bO"}}, 25, {code(24)}},
                      DecodeCase{"EscThenLaterKey", {{0, "\x1b"}, {40, "q"}}, 40, {keys::esc, "q"}},
                      DecodeCase{"TimeCountsFromTheEsc", {{0, "\x1b["}, {20, "5"}, {30, "~"}}, 30, {"~"}},
                      DecodeCase{"FoundWaitingLateStillBelongs", {{0, "\x1b"}, {40, "a", true}}, 40, {code(30)}},
                      DecodeCase{"SequenceFoundWaitingLate", {{0, "x\x1b[6"}, {100, "~", true}}, 100, {"x", keys::pageDown}},
                      DecodeCase{"PartFoundWaitingWaitsForTheRest", {{0, "\x1b[1"}, {100, ";", true}, {110, "5D"}}, 110, {code(115)}},
                      DecodeCase{"PrefixFoundWaitingStartsItsTimeThen", {{0, "y"}, {40, "\x1b", true}, {60, "[B"}}, 60, {"y", keys::down}},
                      DecodeCase{"EscAfterABurst", {{0, "ab\x1b"}}, 25, {"a", "b", keys::esc}},
                      DecodeCase{"EscAtTheEndOfAReadStartsItsOwnTime", {{0, "a"}, {20, "b\x1b"}, {40, "[6~"}}, 40, {"a", "b", keys::pageDown}}),
    [](const auto& info) { return std::string(info.param.name); });

// UTF-8 input is turned into CP932, so a character without a place there (é, an emoji) gives no
// key, and the two code points for the wave dash or the minus sign give the same one. A character
// split over two reads waits for its rest; if something else follows, its first bytes are dropped
// and the new byte counts. The invalid row holds an impossible byte, an overlong form, a stray
// continuation and a surrogate. In Shift-JIS 85 40 is dropped as a pair, so its second byte does
// not turn up as "@".
INSTANTIATE_TEST_SUITE_P(
    Typed, DecodeTest,
    ::testing::Values(
        DecodeCase{"Hiragana", {{0, "あ"}}, 0, {"\x82\xa0"}},
        DecodeCase{"KanjiRun", {{0, "漢字"}}, 0, {"\x8a\xbf", "\x8e\x9a"}},
        DecodeCase{"HalfWidthKatakanaOneByte", {{0, "ｱﾟ"}}, 0, {"\xb1", "\xdf"}},
        DecodeCase{"FullWidthDigit", {{0, "１"}}, 0, {"\x82\x50"}},
        DecodeCase{"WaveDashTwinsMapToOneCharacter", {{0, "〜～"}}, 0, {"\x81\x60", "\x81\x60"}},
        DecodeCase{"MinusSignTwins", {{0, "−－"}}, 0, {"\x81\x7c", "\x81\x7c"}},
        DecodeCase{"NotInCp932Ignored", {{0, "é😀x"}}, 0, {"x"}},
        DecodeCase{"SplitCharacterWaitsForTheRest", {{0, "\xe3\x81"}, {5, "\x82"}}, 5, {"\x82\xa0"}},
        DecodeCase{"CharacterCutShortDropped", {{0, "\xe3\x81"}, {100, "z"}}, 100, {"z"}},
        DecodeCase{"InvalidBytesDropped", {{0, "\xff\xc0\xaf\x80" "c\xed\xa0\x80"}}, 0, {"c"}},
        DecodeCase{"ShiftJisPassesPairs", {{0, "\x82\xa0\xb1" "a"}}, 0, {"\x82\xa0", "\xb1", "a"}, true},
        DecodeCase{"ShiftJisSplitPair", {{0, "\x8a"}, {5, "\xbf"}}, 5, {"\x8a\xbf"}, true},
        DecodeCase{"ShiftJisNoCharacterDropped", {{0, "\x80\xa0\x85\x40" "d"}}, 0, {"d"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Between the markers bytes are text, not keys: a line break must not act as Enter and ESC [ B
// must not move the cursor, so the ESC is dropped and "[" and "B" are typed. CR, LF and tab are
// left out. The end marker is recognised even when cut in the middle. In the last row the CR at
// 1500 gives Enter, which shows that the paste was given up by then; inside it the CR would have
// been dropped.
INSTANTIATE_TEST_SUITE_P(
    Paste, DecodeTest,
    ::testing::Values(DecodeCase{"TextWithLineBreaksDropped", {{0, "\x1b[200~ab\r\nc\tあ\x1b[201~"}}, 0, {"a", "b", "c", "\x82\xa0"}},
                      DecodeCase{"KeysAfterThePasteDecodeAgain", {{0, "\x1b[200~x\x1b[201~\r\x1b[A"}}, 0,
                                 {"x", keys::enter, keys::up}},
                      DecodeCase{"EscapesInsidePasteAreText", {{0, "\x1b[200~a\x1b[Bb\x1b[201~"}}, 0, {"a", "[", "B", "b"}},
                      DecodeCase{"EndMarkerSplitAcrossReads", {{0, "\x1b[200~q\x1b[2"}, {3, "01~\r"}}, 3, {"q", keys::enter}},
                      DecodeCase{"EndThatNeverComesTimesOut", {{0, "\x1b[200~ab"}, {1500, "\r"}}, 1500,
                                 {"a", "b", keys::enter}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a terminal sends that is no key is dropped whole: strings up to
// their end, however they are cut into reads and however long they are.
const std::string longBody(100000, 'A');
INSTANTIATE_TEST_SUITE_P(
    Strings, DecodeTest,
    ::testing::Values(
        DecodeCase{"OscEndedByBel", {{0, "\x1b]11;rgb:0000/0000/0000\x07z"}}, 0, {"z"}},
        DecodeCase{"OscEndedBySt", {{0, "\x1b]11;rgb:0000/0000/0000\x1b\\z"}}, 0, {"z"}},
        DecodeCase{"DcsReply", {{0, "\x1bP1$r0m\x1b\\z"}}, 0, {"z"}},
        DecodeCase{"ApcPmSos", {{0, "\x1b_Gi=1;OK\x1b\\a\x1b^pm\x1b\\b\x1bXsos\x07" "c"}}, 0, {"a", "b", "c"}},
        DecodeCase{"SplitAcrossReads", {{0, "\x1b]11;rgb:00"}, {10, "00/0000"}, {60, "/0000\x1b"}, {70, "\\z"}}, 70, {"z"}},
        DecodeCase{"IntroducerSplitFromItsBody", {{0, "\x1bP"}, {10, "1$r0m\x1b\\"}, {20, "z"}}, 20, {"z"}},
        DecodeCase{"RestFoundWaitingLateStillBelongs", {{0, "\x1b]11;rgb"}, {900, ":0000\x07z", true}}, 900, {"z"}},
        DecodeCase{"OverlongDroppedWhole", {{0, "\x1b]52;c;" + longBody.substr(0, 50000)}, {5, longBody + "\x07" "z"}}, 5, {"z"}},
        // Its end never comes: it ends after its quiet time, or at the next ESC.
        DecodeCase{"UnterminatedEndsAfterItsQuietTime", {{0, "\x1b]11;rgb:0000"}, {500, "ab"}}, 500, {"a", "b"}},
        DecodeCase{"UnterminatedEndsAtAnEsc", {{0, "\x1b]0;title\x1b[Ax"}}, 0, {keys::up, "x"}},
        DecodeCase{"UnterminatedEndsAtALoneEsc", {{0, "\x1bP1$r\x1b"}}, 30, {keys::esc}},
        DecodeCase{"CancelledByCanOrSub", {{0, "\x1bP1$r\x18y\x1b]0;t\x1az"}}, 0, {"y", "z"}},
        // 0x9c inside a character (U+201C is E2 80 9C) is no ST; alone or as U+009C it is.
        DecodeCase{"C1StInUtf8", {{0, "\x1b]0;\xe2\x80\x9cx\xe2\x80\x9d\x9cz\x1b]0;a\xc2\x9cy"}}, 0, {"z", "y"}},
        DecodeCase{"CharacterSplitInsideAString", {{0, "\x1b]0;\xe2\x80"}, {5, "\x9cx\x07z"}}, 5, {"z"}},
        DecodeCase{"ShiftJisCharactersInsideAString", {{0, "\x1b]0;\x82\x9c\x9c" "b\x07z"}}, 0, {"z"}, true},
        // Alone once its time is up, or with an ESC behind it, the introducer is Alt with its key.
        DecodeCase{"IntroducerAloneIsAnAltKey", {{0, "\x1b]"}, {30, "\x1bP"}, {60, "\x1bX"}}, 90, {code(27), code(25), code(45)}},
        DecodeCase{"IntroducerThenAnEscIsAnAltKey", {{0, "\x1b]\x1bx\x1bP\x1b\\q"}}, 0, {code(27), code(45), "q"}},
        DecodeCase{"EmptyString", {{0, "\x1b]\x1b\\q"}}, 0, {"q"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Mouse reports and the terminal's replies are no keys.
INSTANTIATE_TEST_SUITE_P(
    Reports, DecodeTest,
    ::testing::Values(
        DecodeCase{"X10Mouse", {{0, "\x1b[M !!z\x1b[M#\xff\xa0y"}}, 0, {"z", "y"}},
        DecodeCase{"X10MouseSplitAcrossReads", {{0, "\x1b[M"}, {5, " !"}, {10, "!z"}}, 10, {"z"}},
        DecodeCase{"X10MouseCutShort", {{0, "\x1b[M "}, {40, "z"}}, 40, {"z"}},
        DecodeCase{"X10IntroducerAloneIsStsCtrlDelete", {{0, "\x1b[M"}}, 30, {code(147)}},
        DecodeCase{"RepliesFocusAndSgrMouse", {{0, "\x1b[?62;22c\x1b[12;40R\x1b[I\x1b[O\x1b[<0;3;4M\x1b[<0;3;4m\x1b[32;3;4Mz"}}, 0, {"z"}},
        DecodeCase{"EscBeforeAReplyIsAKey", {{0, "\x1b\x1b[?62c"}}, 0, {keys::esc}}),
    [](const auto& info) { return std::string(info.param.name); });

// In a UTF-8 terminal the C1 controls come as single bytes or as U+0080..
// U+009F; in a Shift-JIS terminal those bytes lead typed characters.
INSTANTIATE_TEST_SUITE_P(
    C1Controls, DecodeTest,
    ::testing::Values(
        DecodeCase{"CsiAndSs3", {{0, "\x9b" "A\x9b" "1;5D\x8fP\x9b" "6~"}}, 0, {keys::up, code(115), f1, keys::pageDown}},
        DecodeCase{"Strings", {{0, "\x9d" "0;t\x9c" "a\x90" "1$r0m\x1b\\b\x98x\x07" "c\x9eq\x9c" "d\x9fr\x9c" "e"}}, 0, {"a", "b", "c", "d", "e"}},
        DecodeCase{"Utf8Forms", {{0, "\xc2\x9b" "B\xc2\x9d" "0;t\xc2\x9c" "z\xc2\x8fQ"}}, 0, {keys::down, "z", keys::extended(60)}},
        DecodeCase{"SplitAfterTheIntroducer", {{0, "\x9b"}, {5, "5~"}}, 5, {keys::pageUp}},
        DecodeCase{"OtherC1Dropped", {{0, "\x85\x84\x9c" "a"}}, 0, {"a"}},
        DecodeCase{"CsiAloneDropped", {{0, "\x9b"}, {40, "a"}}, 40, {"a"}},
        DecodeCase{"ShiftJisLeadBytes", {{0, "\x9b\x41\x9d\x80\x90\x9f\x8f\x40"}}, 0, {"\x9b\x41", "\x9d\x80", "\x90\x9f", "\x8f\x40"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The kitty keyboard protocol's forms: CSI code ; modifiers u (modifier
// bits as xterm's, plus Caps Lock 64 and Num Lock 128), the keypad by its
// own numbers; ESC comes whole, with no time to wait.
INSTANTIATE_TEST_SUITE_P(
    KittyProtocol, DecodeTest,
    ::testing::Values(
        DecodeCase{"EscAtOnce", {{0, "\x1b[27u"}}, 0, {keys::esc}},
        DecodeCase{"EnterBackspace", {{0, "\x1b[13u\x1b[127u\x1b[13;3u\x1b[127;3u\x1b[13;5u\x1b[127;5u\x1b[27;3u"}}, 0,
                   {keys::enter, keys::backspace, code(28), code(14), keys::enter, keys::backspace}},
        DecodeCase{"AltAndCtrlLetters", {{0, "\x1b[97;3u\x1b[122;3u\x1b[49;3u\x1b[97;7u\x1b[97;5u\x1b[122;5u\x1b[97;2u\x1b[49;5u"}}, 0,
                   {code(30), code(44), code(120), code(30), "\x01", "\x1a"}},
        DecodeCase{"TabAndShiftTab", {{0, "\x1b[9u\x1b[9;2u\x1b[9;5u\x1b[9;3u"}}, 0, {"\t", keys::shiftTab}},
        DecodeCase{"LockStatesAreNoModifiers", {{0, "\x1b[97;67u\x1b[57400;129u\x1b[27;65u"}}, 0, {code(30), "1", keys::esc}},
        DecodeCase{"AlternatesEventAndText", {{0, "\x1b[97:65;3u\x1b[97;3:1u\x1b[97;;97u"}}, 0, {code(30), code(30), "a"}},
        DecodeCase{"KeypadCharacters", {{0, "\x1b[57399u\x1b[57408u\x1b[57409u\x1b[57410u\x1b[57411u\x1b[57412u\x1b[57413u\x1b[57415u\x1b[57416u"}}, 0,
                   {"0", "9", ".", "/", "*", "-", "+", "=", ","}},
        DecodeCase{"KeypadEnterAndEditingKeys",
                   {{0, "\x1b[57414u\x1b[57417u\x1b[57418u\x1b[57419u\x1b[57420u\x1b[57421u\x1b[57422u\x1b[57423u\x1b[57424u\x1b[57425u\x1b[57426u\x1b[57427u"}}, 0,
                   {keys::enter, keys::left, keys::right, keys::up, keys::down, keys::pageUp, keys::pageDown, keys::home, keys::end,
                    keys::insert, keys::del}},
        DecodeCase{"ModifiedKeypad", {{0, "\x1b[57421;5u\x1b[57399;3u\x1b[57417;2u"}}, 0, {code(132), code(129)}},
        DecodeCase{"CodePointsTyped", {{0, "\x1b[12354u\x1b[233u\x1b[12354;3u\x1b[57441u\x1b[0u\x1b[;3u\x1b[-1u"}}, 0, {"\x82\xa0"}},
        DecodeCase{"LegacyFormsAlongside", {{0, "\x1b[1;5A\x1b[5;3~\x1bOP\x1b[1;5P\x1b[13~\x1b[A"}}, 0,
                   {code(141), code(153), f1, code(94), keys::extended(61), keys::up}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each letter final of CSI and SS3 under every modifier parameter, in the
// xterm forms ESC [ 1 ; m X, the modifier alone ESC [ m X, and ESC O m X.
TEST(KeyDecoderLetterKeys, ParameterAndModifierForms) {
  // One final byte and the key it gives under each kind of modifier.
  struct Row {
    char final;
    // Shift has codes for the function keys alone here. For the cursor keys, Home and End it is 0,
    // which must give no key at all rather than the plain one.
    int plain, shift, ctrl, alt;  // extended codes; 0: no key
  };
  // P to S are F1 to F4, and their codes run in step: 59 to 62 plain, 84 to 87 with Shift, 94 to
  // 97 with Ctrl, 104 to 107 with Alt.
  const Row rows[] = {{'A', 72, 0, 141, 152}, {'B', 80, 0, 145, 160},  {'C', 77, 0, 116, 157},  {'D', 75, 0, 115, 155},
                      {'H', 71, 0, 119, 151}, {'F', 79, 0, 117, 159},  {'P', 59, 84, 94, 104},  {'Q', 60, 85, 95, 105},
                      {'R', 61, 86, 96, 106}, {'S', 62, 87, 97, 107}};
  for (const Row& r : rows) {
    // xterm's parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8 (as Alt); Alt over Ctrl over Shift.
    const int byParameter[] = {0, r.plain, r.shift, r.alt, r.alt, r.ctrl, r.ctrl, r.alt, r.alt, r.alt};
    // The parameter indexes byParameter directly, so entry 0 is just filler. For final D, m = 7 is
    // 1 + Alt 2 + Ctrl 4 and expects Alt's 155; m = 6 is 1 + Shift 1 + Ctrl 4 and expects Ctrl's
    // 115; m = 9 is 1 + Meta 8 and expects 155 again.
    for (int m = 1; m <= 9; ++m) {
      const std::string f(1, r.final);
      const std::string p = std::to_string(m);
      // A 0 from the table becomes an empty list. Passing it through code() would instead expect
      // an extended key with code 0.
      const std::vector<KeyText> expected = byParameter[m] ? std::vector<KeyText>{code(byParameter[m])} : std::vector<KeyText>{};
      // The third form, ESC O 1 ; m X, is SS3 with the full pair of parameters. It must mean the
      // same as the other two.
      for (const std::string& bytes : {"\x1b[1;" + p + f, "\x1bO" + p + f, "\x1bO1;" + p + f}) {
        // A new decoder for each form, so bytes left undecided by one cannot help or spoil the
        // next.
        KeyDecoder decoder;
        EXPECT_EQ(show(decodeAll(decoder, {{0, bytes}}, 0)), show(expected)) << test::hexBytes(bytes);
      }
      // The short form is checked from 2 upwards, since 1 stands for no modifier.
      if (m > 1) {
        KeyDecoder decoder;
        EXPECT_EQ(show(decodeAll(decoder, {{0, "\x1b[" + p + f}}, 0)), show(expected)) << "modifier alone " << p << f;
      }
    }
    // Without a parameter: the plain key, except CSI P, which is st's Delete.
    KeyDecoder decoder;
    // Both forms go in as one input, so the SS3 key also has to end exactly where the CSI begins.
    // For P the two differ: ESC O P is F1 and ESC [ P is Delete.
    EXPECT_EQ(show(decodeAll(decoder, {{0, std::string("\x1bO") + r.final + "\x1b[" + r.final}}, 0)),
              show({code(r.plain), r.final == 'P' ? keys::del : code(r.plain)}))
        << r.final;
  }
}

// What kitty 0.26 sends for each key in the protocol's disambiguate mode
// (flags 1), with no lock and with Num Lock on, and what it sends outside
// the protocol, read from kitty itself under Xvfb (keys typed with
// xdotool). Each key means the same in both modes: pushing the mode
// changes nothing but ESC's wait. Keys kitty keeps for itself (Ctrl+Tab,
// Shift+Insert, Ctrl+Shift with a key) never reach the editor.
TEST(KeyDecoderKittyProtocol, RealKittyKeysMeanWhatTheyMeanOutsideTheProtocol) {
  // Bytes left empty were not read in that state, or (outside the
  // protocol) mean something else there, as noted.
  struct Row {
    // Used in the failure messages alone; nothing is decoded from it.
    const char* key;
    std::string plain;    // in the protocol, no lock
    std::string numLock;  // in the protocol, Num Lock on
    std::string legacy;   // outside the protocol
    // One value for all three columns, which is the point of the table: a key may not change its
    // meaning with the mode or with Num Lock.
    KeyText expected;     // empty: no key
  };
  // Built by count because the literal "\0" would convert to an empty string, and an empty cell is
  // skipped. Ctrl+Space and Ctrl+2 would then go untested outside the protocol.
  const std::string nul(1, '\0');
  // The Num Lock column is the parameter without the lock plus 128: no modifier is 1 + 128 = 129,
  // Ctrl is 5 + 128 = 133, and Ctrl+Alt is 7 + 128 = 135. Ctrl with a digit or sign has to end at
  // the control byte the older form sends, so Ctrl+3 in the protocol, 51;133, is Esc just as the
  // single byte 1B is, and Ctrl+8 is Backspace like 7F.
  const Row rows[] = {
      {"Esc", "\x1b[27u", "\x1b[27;129u", "\x1b", keys::esc},
      {"Shift+Esc", "", "\x1b[27;130u", "\x1b", keys::esc},
      {"Ctrl+Esc", "", "\x1b[27;133u", "\x1b", keys::esc},
      {"Alt+Esc", "", "\x1b[27;131u", "", {}},  // outside: ESC ESC
      {"Enter", "\r", "\x1b[13;129u", "\r", keys::enter},
      {"Shift+Enter", "\x1b[13;2u", "\x1b[13;130u", "\r", keys::enter},
      {"Ctrl+Enter", "\x1b[13;5u", "\x1b[13;133u", "\r", keys::enter},
      {"Alt+Enter", "\x1b[13;3u", "\x1b[13;131u", "\x1b\r", code(28)},
      {"KeypadEnter", "\x1b[57414u", "\x1b[57414;129u", "\r", keys::enter},
      {"Shift+KeypadEnter", "", "\x1b[57414;130u", "\r", keys::enter},
      {"Ctrl+KeypadEnter", "", "\x1b[57414;133u", "\r", keys::enter},
      {"Backspace", "\x7f", "\x1b[127;129u", "\x7f", keys::backspace},
      {"Shift+Backspace", "", "\x1b[127;130u", "\x7f", keys::backspace},
      {"Ctrl+Backspace", "\x1b[127;5u", "\x1b[127;133u", "\x08", keys::backspace},
      {"Alt+Backspace", "\x1b[127;3u", "\x1b[127;131u", "\x1b\x7f", code(14)},
      {"Tab", "\t", "\x1b[9;129u", "\t", "\t"},
      {"Shift+Tab", "\x1b[9;2u", "\x1b[9;130u", "\x1b[Z", keys::shiftTab},
      {"Alt+Tab", "\x1b[9;3u", "\x1b[9;131u", "\x1b\t", {}},
      {"Ctrl+A", "\x1b[97;5u", "\x1b[97;133u", "\x01", "\x01"},
      {"Ctrl+C", "\x1b[99;5u", "\x1b[99;133u", "\x03", "\x03"},
      {"Ctrl+H", "\x1b[104;5u", "\x1b[104;133u", "\x08", keys::backspace},
      {"Ctrl+I", "", "\x1b[105;133u", "\t", "\t"},
      {"Ctrl+J", "", "\x1b[106;133u", "\n", keys::enter},
      {"Ctrl+L", "\x1b[108;5u", "\x1b[108;133u", "\x0c", keys::ctrlL},
      {"Ctrl+M", "", "\x1b[109;133u", "\r", keys::enter},
      {"Ctrl+Z", "\x1b[122;5u", "\x1b[122;133u", "\x1a", "\x1a"},
      {"Ctrl+[", "\x1b[91;5u", "\x1b[91;133u", "\x1b", keys::esc},
      {"Ctrl+\\", "\x1b[92;5u", "\x1b[92;133u", "\x1c", "\x1c"},
      {"Ctrl+]", "\x1b[93;5u", "\x1b[93;133u", "\x1d", "\x1d"},
      {"Ctrl+6", "", "\x1b[54;133u", "\x1e", "\x1e"},
      {"Ctrl+/", "", "\x1b[47;133u", "\x1f", "\x1f"},
      {"Ctrl+3", "", "\x1b[51;133u", "\x1b", keys::esc},
      {"Ctrl+8", "", "\x1b[56;133u", "\x7f", keys::backspace},
      {"Ctrl+Space", "\x1b[32;5u", "\x1b[32;133u", nul, {}},
      {"Ctrl+2", "", "\x1b[50;133u", nul, {}},
      {"Ctrl+1", "", "\x1b[49;133u", "", {}},  // outside: a plain 1
      {"Alt+a", "\x1b[97;3u", "\x1b[97;131u", "\x1b" "a", code(30)},
      {"Alt+Shift+a", "\x1b[97;4u", "\x1b[97;132u", "\x1b" "A", code(30)},
      {"Ctrl+Alt+a", "\x1b[97;7u", "\x1b[97;135u", "\x1b\x01", code(30)},
      {"Alt+1", "\x1b[49;3u", "\x1b[49;131u", "\x1b" "1", code(120)},
      {"Alt+\\", "", "\x1b[92;131u", "\x1b\\", code(43)},
      {"F1", "\x1b[P", "\x1b[1;129P", "\x1bOP", f1},
      {"F3", "\x1b[R", "\x1b[1;129R", "\x1bOR", code(61)},
      {"F5", "\x1b[15~", "\x1b[15;129~", "\x1b[15~", f5},
      {"F10", "\x1b[21~", "\x1b[21;129~", "\x1b[21~", f10},
      {"F12", "\x1b[24~", "\x1b[24;129~", "\x1b[24~", f12},
      {"Shift+F1", "\x1b[1;2P", "\x1b[1;130P", "\x1b[1;2P", code(84)},
      {"Shift+F12", "\x1b[24;2~", "\x1b[24;130~", "\x1b[24;2~", code(136)},
      {"Ctrl+F1", "\x1b[1;5P", "\x1b[1;133P", "\x1b[1;5P", code(94)},
      {"Ctrl+F4", "", "\x1b[1;133S", "\x1b[1;5S", code(97)},
      {"Alt+F5", "\x1b[15;3~", "\x1b[15;131~", "\x1b[15;3~", code(108)},
      {"Up", "\x1b[A", "\x1b[1;129A", "\x1b[A", keys::up},
      {"Left", "\x1b[D", "\x1b[1;129D", "\x1b[D", keys::left},
      {"Ctrl+Up", "\x1b[1;5A", "\x1b[1;133A", "\x1b[1;5A", code(141)},
      {"Alt+Down", "\x1b[1;3B", "\x1b[1;131B", "\x1b[1;3B", code(160)},
      {"Shift+Left", "\x1b[1;2D", "", "", {}},
      {"Shift+Up", "", "\x1b[1;130A", "\x1b[1;2A", {}},
      {"Home", "\x1b[H", "\x1b[1;129H", "\x1b[H", keys::home},
      {"End", "\x1b[F", "\x1b[1;129F", "\x1b[F", keys::end},
      {"Insert", "\x1b[2~", "\x1b[2;129~", "\x1b[2~", keys::insert},
      {"Delete", "\x1b[3~", "\x1b[3;129~", "\x1b[3~", keys::del},
      {"PgUp", "\x1b[5~", "\x1b[5;129~", "\x1b[5~", keys::pageUp},
      {"PgDn", "\x1b[6~", "\x1b[6;129~", "\x1b[6~", keys::pageDown},
      {"Ctrl+End", "\x1b[1;5F", "\x1b[1;133F", "\x1b[1;5F", code(117)},
      {"Ctrl+PgDn", "\x1b[6;5~", "\x1b[6;133~", "\x1b[6;5~", code(118)},
      {"Alt+Insert", "\x1b[2;3~", "\x1b[2;131~", "\x1b[2;3~", code(162)},
      {"Shift+Delete", "\x1b[3;2~", "\x1b[3;130~", "\x1b[3;2~", {}},
      // The keypad types its characters in both modes; with Num Lock off
      // its cursor keys come by the protocol's own numbers.
      {"Keypad1", "", "1", "1", "1"},
      {"KeypadPlus", "", "+", "+", "+"},
      {"KeypadHome", "\x1b[57423u", "", "", keys::home},
      {"KeypadDelete", "\x1b[57426u", "", "", keys::del},
      {"Ctrl+KeypadUp", "\x1b[57419;5u", "", "", code(141)},
      {"KeypadBegin", "\x1b[E", "", "", {}},
      {"Ctrl+Keypad1", "", "\x1b[57400;133u", "\x1b[57400;5u", {}},
  };
  // Reads at 100, past the default wait of 25, so the lone 1B in the legacy column has become Esc
  // by then. Read at 0 it would still be undecided.
  const auto decode = [](const std::string& bytes, bool protocol) {
    KeyDecoder decoder;
    // Set before any byte is fed, because it changes what some bytes mean: ESC [ P is F1 in the
    // protocol, as the F1 row expects, and Delete outside it.
    decoder.setKittyProtocol(protocol);
    return show(decodeAll(decoder, {{0, bytes}}, 100));
  };
  for (const Row& r : rows) {
    // The empty text has to become an empty list. A list with one empty key would show as a pair
    // of brackets and match no dropped input.
    const std::string expected = show(r.expected.empty() ? std::vector<KeyText>{} : std::vector<KeyText>{r.expected});
    // An empty cell is skipped, not decoded. Feeding nothing gives no key, so it would fail in
    // rows that expect one and prove nothing in the others.
    if (!r.plain.empty()) {
      EXPECT_EQ(decode(r.plain, true), expected) << r.key << ", no lock";
    }
    if (!r.numLock.empty()) {
      EXPECT_EQ(decode(r.numLock, true), expected) << r.key << ", Num Lock";
    }
    // The legacy bytes are decoded with the protocol off, the state in which the terminal sends
    // them.
    if (!r.legacy.empty()) {
      EXPECT_EQ(decode(r.legacy, false), expected) << r.key << ", outside the protocol";
    }
  }
}

// The answer to the kitty keyboard protocol's query is no key, only news.
TEST(KeyDecoderKittyProtocol, TheAnswerToTheQueryIsReported) {
  KeyDecoder decoder;
  // Before an answer has come there is nothing to take.
  EXPECT_EQ(decoder.takeKeyboardFlags(), std::nullopt);
  // The answer is cut between its number and its final u. It still has to be recognised, and the x
  // and y around it come through as typed keys.
  EXPECT_EQ(show(decodeAll(decoder, {{0, "x\x1b[?0"}, {5, "uy"}}, 5)), show({"x", "y"}));
  // Zero is an answer too: the terminal knows the protocol and no flag is set. It must stay
  // distinct from nullopt, which means no answer was seen.
  EXPECT_EQ(decoder.takeKeyboardFlags(), 0);
  // Taking the flags clears them, so one answer is reported once.
  EXPECT_EQ(decoder.takeKeyboardFlags(), std::nullopt);
  // An ESC directly in front of an answer is a key of its own, not Alt. Behind the good answer
  // come one without a number and one with two parameters; neither gives a key, and the flags
  // still read 1 afterwards.
  EXPECT_EQ(show(decodeAll(decoder, {{10, "\x1b\x1b[?1u\x1b[?u\x1b[?1;2u"}}, 10)), show({keys::esc}));
  EXPECT_EQ(decoder.takeKeyboardFlags(), 1);
}

// However a stream of keys is cut into reads, the keys are the same, as
// long as the second read comes within the ESC time or was found waiting.
TEST(KeyDecoderSplits, AnyCutGivesTheSameKeys) {
  // A mix of keys, typed text, a paste, reports, strings and an overlong sequence, placed back to
  // back so that a cut can fall inside any of them. It ends in a plain q, so nothing is left
  // waiting when the last read is made.
  const std::string stream =
      "a\x1b[1;5D\x1b" "b\x1b[5;3~\x1bOP\x1b\x1b[A\x1b[200~x\ry\x1b[201~\x1b[24;2~\xe6\xbc\xa2\x1b[<0;1;2M\x1b[" +
      std::string(40, '1') + "~\x1b[[B\x1bOa\x1b[6^z\x1b\x7f\x1b]11;rgb:0/0/0\x1b\\\x1bP1$r0m\x07\x1b[M !!\x1b[P\x1b[27u\x9b" "A\x9d" "0;\xe2\x80\x9c\x9cq";
  // The uncut stream sets the result that every cut is measured against.
  KeyDecoder whole;
  const std::string expected = show(decodeAll(whole, {{0, stream}}, 100));
  // Checked against a written list first, and with ASSERT: if the uncut result were wrong, the
  // loop would go on comparing cuts with a wrong answer. The CR inside the paste, the mouse
  // reports, the strings and the overlong sequence have no entry in it.
  ASSERT_EQ(expected,
            show({"a", keys::extended(115), keys::extended(48), keys::extended(153), keys::extended(59), keys::extended(152), "x",
                  "y", keys::extended(136), "\x8a\xbf", keys::extended(60), keys::extended(141), keys::extended(118), "z",
                  keys::extended(14), keys::del, keys::esc, keys::up, "q"}));
  // Starts at 1 and stops before the full length, so both reads hold at least one byte.
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    for (bool waiting : {false, true}) {
      KeyDecoder decoder;
      // 10 lies within the default wait of 25, so the halves belong together by time. 90 lies far
      // beyond it, so there the waiting flag alone has to hold them together.
      const std::int64_t second = waiting ? 90 : 10;
      EXPECT_EQ(show(decodeAll(decoder, {{0, stream.substr(0, cut)}, {second, stream.substr(cut), waiting}}, 100)), expected)
          << "cut at " << cut << (waiting ? ", found waiting" : "");
    }
  }
}

TEST(KeyDecoderOptions, EscDelayIsAParameter) {
  KeyDecoder::Options options;
  // The wait for an ESC fed at 1000 now ends at 1100: a read at 1099 gives nothing, at 1060 there
  // are 40 ms left, and at 1100 the key is out. The default of 25 would fail the first of these.
  options.escDelayMs = 100;
  KeyDecoder decoder(options);
  decoder.feed("\x1b", 1000);
  EXPECT_EQ(decoder.next(1099), std::nullopt);
  EXPECT_EQ(decoder.timeoutMs(1060), 40);
  EXPECT_EQ(decoder.next(1100), keys::esc);
  // With the Esc given nothing is pending, and -1 stands for no time limit. A 0 here would make a
  // waiting caller return at once, again and again.
  EXPECT_EQ(decoder.timeoutMs(1100), -1);
}

TEST(KeyDecoderOptions, TtyEraseByteIsBackspace) {
  KeyDecoder::Options options;
  // By default 0x17 would come out as its own byte, like the other control letters. Naming it as
  // the erase byte adds a Backspace and takes none away: 7F in the same input still is one.
  options.erase = 0x17;
  KeyDecoder decoder(options);
  EXPECT_EQ(show(decodeAll(decoder, {{0, "\x17\x7f"}}, 0)), show({keys::backspace, keys::backspace}));
}

TEST(KeyDecoderOptions, PasteKeepsAtMostItsLimit) {
  KeyDecoder::Options options;
  // Of "abcdef" the first three are kept and the rest dropped, yet the end marker behind them
  // still counts, so g is an ordinary key. The count starts anew with each paste: the second one
  // gives both h and i, which a count carried over would have refused.
  options.pasteLimit = 3;
  KeyDecoder decoder(options);
  EXPECT_EQ(show(decodeAll(decoder, {{0, "\x1b[200~abcdef\x1b[201~g\x1b[200~hi\x1b[201~"}}, 0)),
            show({"a", "b", "c", "g", "h", "i"}));
}

// Nothing waiting on time means the key wait may sleep without a timeout.
TEST(KeyDecoderOptions, TimeoutOnlyWhileAPrefixWaits) {
  KeyDecoder decoder;
  // A fresh decoder waits for nothing. The value is the one poll takes for waiting without limit.
  EXPECT_EQ(decoder.timeoutMs(0), -1);
  // One read with a finished key and the start of a sequence. The "a" is given at once and not
  // held back by the undecided bytes behind it.
  decoder.feed("a\x1b[", 10);
  EXPECT_EQ(decoder.next(10), "a");
  EXPECT_EQ(decoder.next(10), std::nullopt);
  // The prefix came at 10 and its wait ends at 10 + 25 = 35, so 15 ms are left at 20.
  EXPECT_EQ(decoder.timeoutMs(20), 15);
  // Past the end at 35 the result stops at 0, since a negative number would read as no limit.
  // Asking does not settle the prefix: the A fed next, at 30, still completes it as Up.
  EXPECT_EQ(decoder.timeoutMs(50), 0);
  decoder.feed("A", 30);
  EXPECT_EQ(decoder.next(30), keys::up);
  // With the sequence complete the wait is gone, although 35 has not been reached.
  EXPECT_EQ(decoder.timeoutMs(30), -1);
}

// A value as the environment would give it, with nullptr for a variable that is not set, and the
// wait in milliseconds it must lead to.
struct DelayCase {
  const char* value;
  int delay;
};

TEST(KeyDecoderOptions, EscDelayFromEnvironmentValue) {
  // The whole text has to be a number in range, or the default of 25 stands: "12x" is not read as
  // 12, and "-5" and "99999" are refused rather than clamped. "0" is accepted and means no wait,
  // so it must not be mistaken for a failed conversion.
  const DelayCase cases[] = {{nullptr, 25}, {"", 25}, {"100", 100}, {"0", 0}, {"abc", 25}, {"-5", 25}, {"12x", 25}, {"99999", 25}};
  for (const DelayCase& c : cases) {
    EXPECT_EQ(KeyDecoder::escDelayFrom(c.value), c.delay) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace kx73
