// What the fuzz targets share: a scratch folder of their own for the file
// an input is written to, and message ports that show nothing and answer
// No (nobody is there to answer).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The fuzzer's own folder, kept: reading a case makes the case's folder
// current, and the fuzzer reads and writes its corpus and findings by the
// names it was given after every input.
class KeptFolder {
 public:
  KeptFolder() : at_(std::filesystem::current_path(ec_)) {}
  ~KeptFolder() {
    if (!ec_) std::filesystem::current_path(at_, ec_);
  }
  KeptFolder(const KeptFolder&) = delete;
  KeptFolder& operator=(const KeptFolder&) = delete;

 private:
  std::error_code ec_;
  std::filesystem::path at_;
};

// For LLVMFuzzerInitialize: the corpus folders and inputs named on the
// command line, and the folders of the findings, made absolute (a finding
// written while a case's folder is current lands where it was asked for);
// a corpus folder or input that is not there is told in plain words and the
// target ends, before the fuzzer blames anything else.
inline void AbsoluteArguments(int* argc, char*** argv) {
  static std::vector<std::string> kept;
  kept.reserve(static_cast<std::size_t>(*argc));
  const char* program = *argc > 0 ? (*argv)[0] : "fuzz target";
  for (int i = 1; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    std::string flag;
    if (arg.rfind('-', 0) == 0) {
      const auto eq = arg.find('=');
      const std::string name = arg.substr(0, eq == std::string::npos ? 0 : eq + 1);
      if (name != "-artifact_prefix=" && name != "-exact_artifact_path=" && name != "-features_dir=") continue;
      flag = name;
      arg.erase(0, name.size());
    } else {
      std::error_code ec;
      if (!std::filesystem::exists(arg, ec)) {
        std::fprintf(stderr, "%s: the corpus folder or input %s is not there\n", program, arg.c_str());
        std::exit(1);
      }
    }
    if (arg.empty() || std::filesystem::path(arg).is_absolute()) continue;
    // A prefix keeps its last part as a start of names, not a folder.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(arg, ec);
    if (ec) continue;
    kept.push_back(flag + absolute.string());
    (*argv)[i] = kept.back().data();
  }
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
