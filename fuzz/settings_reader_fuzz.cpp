// Any bytes as a settings file. The reader either refuses them with a
// fatal error or gives a store that writes, reads and writes again to the
// same bytes and the same store; the memory it keeps grows with the input,
// not with the counts the input claims beyond what the tables can take.
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "platform/fatal.h"
#include "settings/settings_file.h"

using namespace kx73;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t before = __sanitizer_get_current_allocated_bytes();

  SettingsStore first;
  try {
    readSettings(bytes, first);
  } catch (const FatalError& e) {
    KX73_CHECK(!e.message.empty());
    return 0;
  }
  // Tables of at most 32767 entries plus the texts the input itself holds.
  const std::size_t kept = __sanitizer_get_current_allocated_bytes() - before;
  KX73_CHECK(kept <= 8 * size + (8u << 20));

  fuzz::checkFixedWidths(first);
  KX73_CHECK(first.comCount == SettingsStore::comFieldCount);
  KX73_CHECK(first.pilotCount == SettingsStore::pilotFieldCount);

  const std::string written = writeSettings(first);
  fuzz::checkWrittenFile(written, first);

  SettingsStore second;
  readSettings(written, second);  // a written file always loads
  const std::string rewritten = writeSettings(second);
  KX73_CHECK(rewritten == written);
  KX73_CHECK(second.MainItemInts == first.MainItemInts);

  SettingsStore third;
  readSettings(rewritten, third);
  writeSettings(third);
  KX73_CHECK(fuzz::sameStore(second, third));
  return 0;
}
