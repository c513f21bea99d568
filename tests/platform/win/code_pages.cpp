// Prints the ANSI and the OEM code page this process runs under, as
// "ACP OEMCP": a test that means to run the editor at a code page asks this
// first, in the same environment, rather than trust that wine took it.
#include <windows.h>

#include <cstdio>

int main() {
  std::printf("%u %u\n", GetACP(), GetOEMCP());
  return 0;
}
