// What the fuzz targets share: a scratch folder of their own for the file
// an input is written to, and message ports that show nothing and answer
// No (nobody is there to answer).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "engine/base/console_ports.h"
#include "engine/base/messages.h"

namespace solvarion::fuzz {

// The path of NAME in this process's scratch folder.
inline std::string ScratchPath(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("solvarion-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// Writes the input as the file PATH.
inline void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The input's lines (LF or CRLF ends).
inline std::vector<std::string> InputLines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string line(text.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Quiet ports, once per process.
inline void QuietPorts() {
  static const bool once = [] {
    SetMessagePort(std::make_shared<SilentMessagePort>('N'));
    SetProgressPort(std::make_shared<SilentProgressPort>());
    return true;
  }();
  (void)once;
}

}  // namespace solvarion::fuzz
