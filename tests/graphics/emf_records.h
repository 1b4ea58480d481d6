// The records of an enhanced metafile read back: record types, the texts of
// its text records, and whether the record sizes add up to the file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace {

inline std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
inline std::int32_t I32(const std::string& b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }

struct Emf {
  std::vector<std::uint32_t> types;
  std::vector<std::string> texts;  // of the text records, in order
  std::vector<std::int32_t> textX;  // their reference points' x, in device units
  std::vector<std::int32_t> textY;  // and y
  std::vector<std::int32_t> lineX, lineY;  // the points of its polylines, in device units
  bool whole = false;              // record sizes add up to the file
};

// The records of a metafile, with the texts of its EMR_EXTTEXTOUTA and
// EMR_EXTTEXTOUTW records.
inline Emf ReadEmf(const std::string& b) {
  Emf e;
  std::size_t at = 0;
  while (at + 8 <= b.size()) {
    const std::uint32_t type = U32(b, at), size = U32(b, at + 4);
    if (size < 8 || size % 4 != 0 || at + size > b.size()) return e;
    e.types.push_back(type);
    if ((type == 83 || type == 84) && size >= 76) {
      const std::uint32_t n = U32(b, at + 44), off = U32(b, at + 48), step = type == 84 ? 2 : 1;
      std::string s;
      for (std::uint32_t i = 0; i < n && at + off + step * i < at + size; ++i) s += b[at + off + step * i];
      e.texts.push_back(s);
      e.textX.push_back(I32(b, at + 36));
      e.textY.push_back(I32(b, at + 40));
    }
    if ((type == 4 || type == 87) && size >= 28) {
      // EMR_POLYLINE (32-bit points) and EMR_POLYLINE16 (16-bit points).
      const std::uint32_t n = U32(b, at + 24), step = type == 4 ? 8 : 4;
      for (std::uint32_t i = 0; i < n && at + 28 + step * (i + 1) <= at + size; ++i) {
        const std::size_t p = at + 28 + step * i;
        if (type == 4) {
          e.lineX.push_back(I32(b, p));
          e.lineY.push_back(I32(b, p + 4));
        } else {
          e.lineX.push_back(static_cast<std::int16_t>(U32(b, p) & 0xFFFF));
          e.lineY.push_back(static_cast<std::int16_t>(U32(b, p + 2) & 0xFFFF));
        }
      }
    }
    at += size;
  }
  e.whole = at == b.size();
  return e;
}

}  // namespace
