// Any bytes as a settings file. The reader either refuses them with a
// fatal error or gives a store that writes, reads and writes again to the
// same bytes and the same store; read in pieces it does the same, and so
// does the check; the memory it keeps grows with the input,
// not with the counts the input claims beyond what the tables can take.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/check_mode.h"
#include "catalogue/main_items.h"
#include "fuzz_checks.h"
#include "platform/fatal.h"
#include "settings/settings_file.h"

#if defined(__SANITIZE_ADDRESS__)
#define KX73_HEAP_COUNTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX73_HEAP_COUNTS 1
#endif
#endif
#if defined(KX73_HEAP_COUNTS)
#include <sanitizer/allocator_interface.h>
#endif

using namespace kx73;

namespace {

// Bytes the heap holds now; 0 where no sanitizer counts them.
std::size_t heapInUse() {
#if defined(KX73_HEAP_COUNTS)
  return __sanitizer_get_current_allocated_bytes();
#else
  return 0;
#endif
}

// Read in pieces, split where the input's size says, the same bytes give
// the same store or the same fault, and the check the same report.
void checkInPieces(std::string_view bytes, const Text& fault, const SettingsStore& whole) {
  const std::size_t piece = 1 + bytes.size() % 61;
  std::size_t given = 0;
  const MoreBytes more = [&](ReadBytes& out, std::size_t count) {
    const std::size_t n = std::min({count, piece, bytes.size() - given});
    out.append(bytes.substr(given, n));
    given += n;
    return given < bytes.size();
  };
  SettingsStore inPieces;
  Text piecesFault;
  try {
    FileHead head;
    readSettings(more, head, inPieces);
    KX73_CHECK(bytes.substr(0, head.bytes.size()) == head.bytes);
  } catch (const FatalError& e) {
    piecesFault = e.message;
  }
  KX73_CHECK(piecesFault == fault);
  if (fault.empty()) KX73_CHECK(fuzz::sameStore(inPieces, whole));

  const Messages messages(Language::English, TerminalEncoding::Utf8);
  given = 0;
  KX73_CHECK(checkReportText(checkSettingsPieces(more, messages), "F", messages) ==
             checkReportText(checkSettingsBytes(bytes, messages), "F", messages));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t before = heapInUse();

  SettingsStore first;
  Text fault;
  try {
    readSettings(bytes, first);
  } catch (const FatalError& e) {
    KX73_CHECK(!e.message.empty());
    fault = e.message;
  }
  checkInPieces(bytes, fault, first);
  if (!fault.empty()) return 0;
  // Tables of at most 32767 entries plus the texts the input itself holds.
  const std::size_t after = heapInUse();
  const std::size_t kept = after > before ? after - before : 0;
  KX73_CHECK(kept <= 8 * size + (8u << 20));

  fuzz::checkFixedWidths(first);
  KX73_CHECK(first.ComMessageFields.count() == SettingsStore::comFieldCount);
  KX73_CHECK(first.PilotMessageFields.count() == SettingsStore::pilotFieldCount);

  const std::string written = writeSettings(first);
  fuzz::checkWrittenFile(written, first);

  SettingsStore second;
  readSettings(written, second);  // a written file always loads
  const std::string rewritten = writeSettings(second);
  KX73_CHECK(rewritten == written);
  for (int k = 1; k <= mainItemsInFile; ++k)
    if (!mainItemRow(k)->quoted) KX73_CHECK(fileInteger(second.MainItems[k]) == fileInteger(first.MainItems[k]));

  SettingsStore third;
  readSettings(rewritten, third);
  writeSettings(third);
  KX73_CHECK(fuzz::sameStore(second, third));
  return 0;
}
