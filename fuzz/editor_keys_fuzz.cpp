// The whole editor under a stream of keys. An input is a settings file and
// key selectors:
//
//   byte 0        bit 0: the sample settings file instead of the bytes below
//                 bit 1: store it as KX73.DTF instead of KX73SP.DTF
//                 bit 2: under a lower-case name, as copied from a DOS disk
//   bytes 1..2    length of the settings file (big-endian), when not the sample
//   then          that many bytes of settings file
//   the rest      one key per selector (see keyFor), at most kMaxKeys
//
// Two ESCs end every stream. Checked: no crash; the screen never scrolls and
// nothing reaches a row past 24; the editor finishes; a saved file loads
// again and writes back the same bytes with fixed fields of 30 and 40 bytes;
// a failed load writes nothing; KX73.DTF is never changed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/run_editor.h"
#include "fuzz_checks.h"
#include "platform/fatal.h"
#include "platform/keys.h"
#include "support/scripted_terminal.h"
#include "settings/settings_file.h"
#include "support/temp_dir.h"

using namespace kx73;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxKeys = 3000;

fs::path gHome;
std::string gSample;

// A file's bytes; empty when it cannot be read (the sample may be missing).
std::string readFile(const fs::path& p) {
  try {
    return test::readFileBytes(p.string());
  } catch (const std::runtime_error&) {
    return {};
  }
}

// Every frame the editor presents is checked as it comes.
class CheckingTerminal : public ScriptedTerminal {
 public:
  using ScriptedTerminal::ScriptedTerminal;
  void present(const Screen& screen) override {
    KX73_CHECK(screen.scrollCount() == 0);
    KX73_CHECK(screen.rows() == 24 || screen.rows() == 25);
    if (screen.rows() == 25) {
      // The editor's screen is 80x24: row 25 stays blank.
      for (int c = 1; c <= Screen::columns; ++c) KX73_CHECK(screen.cell(25, c).lead == ' ');
    }
    ScriptedTerminal::present(screen);
  }
};

// The key text for selector b; `next` gives a further byte when a key needs one.
template <typename Next>
KeyText keyFor(unsigned char b, Next next) {
  static const KeyText named[] = {
      keys::enter, keys::backspace, keys::up,     keys::down,  keys::left,   keys::right,
      keys::pageUp, keys::pageDown, keys::del,    keys::home,  keys::end,    keys::insert,
      keys::space,  keys::esc,      "\t",         "\n",        "\x7f",       std::string(1, '\0'),
  };
  constexpr unsigned char kNamed = sizeof named / sizeof named[0];
  if (b < kNamed) return named[b];
  if (b < 0x20) {
    switch (b) {
      case kNamed: return keys::extended(static_cast<unsigned char>(59 + next() % 10));  // F1..F10
      case kNamed + 1: return keys::extended(next());                                    // any extended code
      case kNamed + 2: return std::string(1, static_cast<char>(next() & 0x1F));          // a control byte
      case kNamed + 3: return std::string(1, static_cast<char>(0x81 + next() % 0x1F));   // a lone lead byte
      case kNamed + 4: return std::string();                                             // an empty key text
      default: return std::string(1, static_cast<char>('0' + b % 10));                   // more digits
    }
  }
  if (b <= 0x7E) return std::string(1, static_cast<char>(b));  // printable, digits and quote included
  if (b >= 0xA1 && b <= 0xDF) return std::string(1, static_cast<char>(b));  // half-width katakana
  if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
    return std::string{static_cast<char>(b), static_cast<char>(next())};  // valid or invalid trail
  }
  // 0x7F, 0x80, 0xA0, 0xFD..0xFF: bytes that are no character, alone or with another.
  if (b == 0xFF) return std::string{static_cast<char>(next()), static_cast<char>(next()), static_cast<char>(next())};
  return std::string(1, static_cast<char>(b));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every input ends in a real save, which syncs the file and its directory:
  // on a memory file system (/dev/shm) that costs nothing, on a disk it is
  // most of the run. KX73_FUZZ_HOME names another place for the directory.
  std::string base = "/dev/shm";
  if (const char* chosen = std::getenv("KX73_FUZZ_HOME")) base = chosen;
  std::error_code ec;
  if (!fs::is_directory(base, ec)) base = "/tmp";
  std::string tmpl = base + "/kx73-fuzz-XXXXXX";
  const char* dir = mkdtemp(tmpl.data());
  if (dir == nullptr) std::abort();
  gHome = dir;
  gSample = readFile(fs::path(KX73_SOURCE_DIR) / "examples" / "KX73.DTF");
  if (gSample.empty()) gSample = readFile(fs::path(KX73_SOURCE_DIR) / "fuzz/corpus/settings_reader/written_layout");
  std::atexit([] { std::error_code ec; fs::remove_all(gHome, ec); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t pos = 1;
  auto next = [&]() -> unsigned char { return pos < size ? data[pos++] : 0; };
  const unsigned char flags = data[0];

  std::string settings;
  if (flags & 1) {
    settings = gSample;
  } else {
    std::size_t len = static_cast<std::size_t>(next()) << 8;
    len |= next();
    len = std::min(len, size - std::min(pos, size));
    settings.assign(reinterpret_cast<const char*>(data) + pos, len);
    pos += len;
  }
  std::vector<KeyText> keyList;
  while (pos < size && keyList.size() < kMaxKeys) keyList.push_back(keyFor(data[pos++], next));
  keyList.push_back(keys::esc);
  keyList.push_back(keys::esc);

  for (const auto& entry : fs::directory_iterator(gHome)) fs::remove_all(entry.path());
  const bool fromDefault = flags & 2;
  const bool lowerCase = flags & 4;
  const fs::path readPath =
      gHome / (fromDefault ? (lowerCase ? "kx73.dtf" : "KX73.DTF") : (lowerCase ? "kx73sp.dtf" : "KX73SP.DTF"));
  // An existing user file is rewritten under its own name.
  const fs::path savePath = fromDefault ? gHome / "KX73SP.DTF" : readPath;
  test::writeFileBytes(readPath.string(), settings);

  bool loads = true;
  try {
    SettingsStore probe;
    readSettings(settings, probe);
  } catch (const FatalError&) {
    loads = false;
  }

  CheckingTerminal terminal(keyList, /*recordFrames=*/false);
  int status = -1;
  try {
    status = runEditor(terminal, EditorSetup{homeDirectoryFrom(gHome.c_str())}).status;
  } catch (const ScriptExhausted&) {
    KX73_CHECK(!"the editor kept waiting after the closing ESCs");
  }
  KX73_CHECK(terminal.leaveCount() >= terminal.enterCount());

  if (fromDefault) KX73_CHECK(readFile(readPath) == settings);
  if (!loads) {
    KX73_CHECK(status == 255);
    KX73_CHECK(fromDefault ? !fs::exists(savePath) : readFile(savePath) == settings);
    return 0;
  }
  KX73_CHECK(status == 0);
  const std::string saved = readFile(savePath);
  SettingsStore reloaded;
  readSettings(saved, reloaded);
  fuzz::checkFixedWidths(reloaded);
  KX73_CHECK(writeSettings(reloaded) == saved);
  fuzz::checkWrittenFile(saved, reloaded);
  // Nothing but the settings file is left in the directory.
  for (const auto& entry : fs::directory_iterator(gHome)) {
    const auto name = entry.path().filename().string();
    KX73_CHECK(entry.path() == readPath || entry.path() == savePath);
  }
  return 0;
}
