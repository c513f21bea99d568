// The bytes of a file read so far. It grows by the room a read is about to
// fill and leaves that room as it is until the read fills it: a string
// would first write every byte of it as a NUL.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace kx73 {

class ReadBytes {
 public:
  ReadBytes() = default;
  ReadBytes(const ReadBytes& other) { append(other); }
  ReadBytes& operator=(const ReadBytes& other) {
    if (this != &other) {
      clear();
      append(other);
    }
    return *this;
  }
  ReadBytes(ReadBytes&& other) noexcept
      : bytes_(std::move(other.bytes_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ReadBytes& operator=(ReadBytes&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return bytes_.get(); }
  std::string_view view() const { return {bytes_.get(), size_}; }
  operator std::string_view() const { return view(); }
  std::size_t find(char c, std::size_t from = 0) const { return view().find(c, from); }

  // Room for `count` bytes after those held, not filled; valid until the
  // next change. `commit` then holds the first of them.
  char* room(std::size_t count) {
    if (count > capacity_ - size_) grow(count);
    return bytes_.get() + size_;
  }
  void commit(std::size_t count) { size_ += std::min(count, capacity_ - size_); }

  void append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    commit(bytes.size());
  }
  // Keeps the first `size` bytes (all of them when there are fewer).
  void resize(std::size_t size) { size_ = std::min(size, size_); }
  void clear() { size_ = 0; }

  friend bool operator==(const ReadBytes& a, std::string_view b) { return a.view() == b; }

 private:
  // At least `count` bytes of room, and as much again as is held, so that
  // a reader that grows by small pieces copies each byte a few times only.
  void grow(std::size_t count) {
    const std::size_t capacity = size_ + std::max(count, size_);
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace kx73
