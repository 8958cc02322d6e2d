// ByteView: the only way readers touch bytes taken from a file.
//
// A view is a span of bytes plus the file offset of its first byte. Every
// accessor names its byte order and checks its bounds: a read that does not fit
// inside the view yields 0 (or an empty view) instead of touching memory
// outside it, whatever a length field in the file says. Callers that must tell
// "zero" from "missing" ask has() first ("check the size once, then decode").
#ifndef QUARRIMEND_ENGINE_BYTE_VIEW_H_
#define QUARRIMEND_ENGINE_BYTE_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ByteView {
 public:
  ByteView() = default;
  ByteView(const uint8_t* data, size_t size, uint64_t file_offset = 0)
      : data_(size ? data : nullptr), size_(data ? size : 0), file_offset_(file_offset) {}
  explicit ByteView(const std::vector<uint8_t>& bytes, uint64_t file_offset = 0)
      : ByteView(bytes.data(), bytes.size(), file_offset) {}
  explicit ByteView(std::string_view bytes, uint64_t file_offset = 0)
      : ByteView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file_offset) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Offset in the file of the view's first byte (for reports of damage).
  uint64_t file_offset() const { return file_offset_; }

  // True when [offset, offset + length) lies inside the view. Overflow-safe.
  bool has(size_t offset, size_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  // The part of the view that starts at offset and is at most length long.
  // Clamped to the view: a request past the end gives a shorter (or empty)
  // view, never one that reaches outside.
  ByteView sub(size_t offset, size_t length) const {
    if (offset >= size_) return ByteView(nullptr, 0, file_offset_ + size_);
    size_t n = length < size_ - offset ? length : size_ - offset;
    return ByteView(Inside{}, data_ + offset, n, file_offset_ + offset);
  }
  ByteView sub(size_t offset) const { return sub(offset, size_); }

  uint8_t u8(size_t offset) const { return offset < size_ ? data_[offset] : 0; }

  // Little-endian accessors (.frm, MyISAM record numbers, the collation file).
  uint16_t u16le(size_t o) const { return static_cast<uint16_t>(le(o, 2)); }
  uint32_t u24le(size_t o) const { return static_cast<uint32_t>(le(o, 3)); }
  uint32_t u32le(size_t o) const { return static_cast<uint32_t>(le(o, 4)); }
  uint64_t u64le(size_t o) const { return le(o, 8); }
  // Any width from 1 to 8 bytes.
  uint64_t uint_le(size_t o, size_t width) const { return le(o, width); }

  // Big-endian accessors (InnoDB pages, the .MYI header, .MYD block headers).
  uint16_t u16be(size_t o) const { return static_cast<uint16_t>(be(o, 2)); }
  uint32_t u24be(size_t o) const { return static_cast<uint32_t>(be(o, 3)); }
  uint32_t u32be(size_t o) const { return static_cast<uint32_t>(be(o, 4)); }
  uint64_t u48be(size_t o) const { return be(o, 6); }
  uint64_t u64be(size_t o) const { return be(o, 8); }
  uint64_t uint_be(size_t o, size_t width) const { return be(o, width); }

  // Raw bytes, clamped to the view.
  std::string_view chars(size_t offset, size_t length) const {
    ByteView v = sub(offset, length);
    return std::string_view(reinterpret_cast<const char*>(v.data_), v.size_);
  }
  std::string_view chars() const { return chars(0, size_); }

  // Position of the first byte equal to b at or after from; npos when none.
  size_t find(uint8_t b, size_t from = 0) const {
    for (size_t i = from; i < size_; ++i)
      if (data_[i] == b) return i;
    return npos;
  }
  bool starts_with(std::string_view prefix) const {
    return has(0, prefix.size()) && chars(0, prefix.size()) == prefix;
  }

  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  uint64_t le(size_t o, size_t width) const {
    if (width == 0 || width > 8 || !has(o, width)) return 0;
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The common widths in one or two loads (MyISAM integers of every size).
    switch (width) {
      case 1: return data_[o];
      case 2: return Load<uint16_t>(o);
      case 3: return Load<uint16_t>(o) | uint32_t{data_[o + 2]} << 16;
      case 4: return Load<uint32_t>(o);
      case 8: return Load<uint64_t>(o);
      default: break;
    }
#endif
    uint64_t v = 0;
    for (size_t i = width; i-- > 0;) v = (v << 8) | data_[o + i];
    return v;
  }
  uint64_t be(size_t o, size_t width) const {
    if (width == 0 || width > 8 || !has(o, width)) return 0;
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The common widths in one or two loads (the width varies at run time
    // for integers of every size, dates and DECIMAL groups).
    switch (width) {
      case 1: return data_[o];
      case 2: return __builtin_bswap16(Load<uint16_t>(o));
      case 3: return uint32_t{__builtin_bswap16(Load<uint16_t>(o))} << 8 | data_[o + 2];
      case 4: return __builtin_bswap32(Load<uint32_t>(o));
      case 8: return __builtin_bswap64(Load<uint64_t>(o));
      default: break;
    }
#endif
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v = (v << 8) | data_[o + i];
    return v;
  }

  // A part of a view: data points inside it (n bytes of it at most), so
  // nothing is left to check.
  struct Inside {};
  ByteView(Inside, const uint8_t* data, size_t size, uint64_t file_offset)
      : data_(data), size_(size), file_offset_(file_offset) {}

  // The bytes at o as they lie in memory; the caller has checked that they
  // are inside the view.
  template <typename T>
  T Load(size_t o) const {
    T w;
    std::memcpy(&w, data_ + o, sizeof w);
    return w;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  uint64_t file_offset_ = 0;
};

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_BYTE_VIEW_H_
