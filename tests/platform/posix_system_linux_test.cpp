// The Linux attribute copy behind its call seam: a list or a value that
// grows between asking for its size and reading it is read again (ERANGE),
// a bounded number of times; one removed meanwhile is skipped.
#include "platform/posix_system_linux.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "platform/posix_system.h"

namespace kx73 {
namespace {

// A file's attributes as the fake calls give them: each read of a size
// may be followed by a growth (`growths` left) before the read of bytes.
struct FakeAttributes {
  std::string names;  // NUL-terminated names, one after another
  std::map<std::string, std::string> values;
  int listGrowths = 0;
  int valueGrowths = 0;
  int calls = 0;
  std::map<std::string, std::string> written;
};
FakeAttributes fake;

// Copies `from` into the caller's buffer as the kernel does: the size alone
// when asked for it, ERANGE when the buffer is too small.
ssize_t give(const std::string& from, void* data, std::size_t size) {
  if (data == nullptr) return static_cast<ssize_t>(from.size());
  if (size < from.size()) {
    errno = ERANGE;
    return -1;
  }
  std::memcpy(data, from.data(), from.size());
  return static_cast<ssize_t>(from.size());
}

class LinuxAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = linuxAttributeCalls();
    fake = FakeAttributes{};
    linuxAttributeCalls().list = [](const char*, char* data, std::size_t size) -> ssize_t {
      // A copy that would never stop asks more than any bound allows.
      if (++fake.calls > 1000) {
        errno = EIO;
        return -1;
      }
      const ssize_t n = give(fake.names, data, size);
      if (data == nullptr && fake.listGrowths > 0) {
        --fake.listGrowths;
        fake.names += "user.grown";
        fake.names += '\0';
        fake.values["user.grown"] = "g";
      }
      return n;
    };
    linuxAttributeCalls().get = [](const char*, const char* name, void* data, std::size_t size) -> ssize_t {
      if (++fake.calls > 1000) {
        errno = EIO;
        return -1;
      }
      auto value = fake.values.find(name);
      if (value == fake.values.end()) {
        errno = ENODATA;
        return -1;
      }
      const ssize_t n = give(value->second, data, size);
      if (data == nullptr && fake.valueGrowths > 0) {
        --fake.valueGrowths;
        value->second += "+more";
      }
      return n;
    };
    linuxAttributeCalls().set = [](int, const char* name, const void* value, std::size_t size, int) -> int {
      fake.written[name] = std::string(static_cast<const char*>(value), size);
      return 0;
    };
  }
  void TearDown() override { linuxAttributeCalls() = saved; }

  LinuxAttributeCalls saved{};
};

TEST_F(LinuxAttributes, WhatGrowsBetweenTheTwoCallsIsReadAgain) {
  struct Row {
    const char* name;
    int listGrowths, valueGrowths;
    std::map<std::string, std::string> written;
  };
  const Row rows[] = {
      {"nothing grows", 0, 0, {{"user.a", "one"}, {"user.b", ""}}},
      {"a value grows once", 0, 1, {{"user.a", "one+more"}, {"user.b", ""}}},
      {"a value grows several times", 0, 3, {{"user.a", "one+more+more+more"}, {"user.b", ""}}},
      {"the list grows once", 1, 0, {{"user.a", "one"}, {"user.b", ""}, {"user.grown", "g"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fake = FakeAttributes{};
    fake.names = std::string("user.a\0user.b\0", 14);
    fake.values = {{"user.a", "one"}, {"user.b", ""}};
    fake.listGrowths = row.listGrowths;
    fake.valueGrowths = row.valueGrowths;
    EXPECT_EQ(copyExtendedAttributes("KX73SP.DTF", 99), 0);
    EXPECT_EQ(fake.written, row.written);
  }
}

// An attribute that grows at every look cannot hold the save for ever: the
// copy gives up with ERANGE after its bounded attempts, and the save then
// rewrites the file in place instead.
TEST_F(LinuxAttributes, AnAttributeThatKeepsGrowingEndsTheCopy) {
  for (const bool list : {false, true}) {
    SCOPED_TRACE(list ? "the list" : "a value");
    fake = FakeAttributes{};
    fake.names = std::string("user.a\0", 7);
    fake.values = {{"user.a", "one"}};
    (list ? fake.listGrowths : fake.valueGrowths) = 1 << 30;
    EXPECT_EQ(copyExtendedAttributes("KX73SP.DTF", 99), ERANGE);
    // Each attempt asks for the size and reads; the value comes after its list.
    EXPECT_EQ(fake.calls, 2 * attributeReadAttempts + (list ? 0 : 2));
    EXPECT_TRUE(fake.written.empty());
  }
}

// One removed between the list and its read is skipped; a file system
// without attributes has nothing to copy.
TEST_F(LinuxAttributes, RemovedOrUnsupportedAttributesAreNoFailure) {
  fake.names = std::string("user.gone\0user.a\0", 17);
  fake.values = {{"user.a", "one"}};
  EXPECT_EQ(copyExtendedAttributes("KX73SP.DTF", 99), 0);
  EXPECT_EQ(fake.written, (std::map<std::string, std::string>{{"user.a", "one"}}));

  linuxAttributeCalls().list = [](const char*, char*, std::size_t) -> ssize_t {
    errno = ENOTSUP;
    return -1;
  };
  EXPECT_EQ(copyExtendedAttributes("KX73SP.DTF", 99), 0);
}

}  // namespace
}  // namespace kx73
