// Saves the bytes of a source file over a settings file, the way the editor
// saves on ESC: the fault tests kill it at any moment of the save.
//   save_helper SOURCE DOS-TARGET
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/fatal.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: save_helper SOURCE DOS-TARGET\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  try {
    kx73::saveFileAtomically(kx73::hostPath(argv[2]), bytes);
  } catch (const kx73::FatalError&) {
    return 255;
  }
  return 0;
}
