#include "engine/base/file_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/base/output_lock.h"

namespace solvarion {

namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

// Index where the file's own name begins.
std::size_t NameStart(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return i;
  return 0;
}

// Index of the dot that begins the extension of the file's own name, or
// npos. A leading dot (".case") is part of the name, not an extension.
std::size_t ExtensionDot(const std::string& path) {
  const std::size_t start = NameStart(path);
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= start) return std::string::npos;
  return dot;
}

}  // namespace

std::string CaseFilePath(const std::string& path) {
  if (path.empty() || ExtensionDot(path) != std::string::npos) return path;
  // A case file named without an extension ("plain") is the file the user
  // named (the desktop program loads and shows that one); only where there
  // is no such file the name means its ".dat".
  // Whatever is there (a folder, a pipe, a device, a broken link) is what
  // the user named: its open says what it is.
  std::error_code ec;
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec) return path;
  return path + ".dat";
}

int CaseBaseLengthOf(const std::string& path) {
  const std::size_t dot = ExtensionDot(path);
  return static_cast<int>(dot == std::string::npos ? path.size() : dot);
}

std::string CaseBase(const std::string& path) {
  return path.substr(0, static_cast<std::size_t>(CaseBaseLengthOf(path)));
}

std::string CaseFolder(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string ResultsBase(const std::string& casePath) { return CaseBase(CaseFilePath(casePath)); }

std::string ReportFileName(const std::string& casePath) { return ResultsBase(casePath) + ".res"; }

std::string CaseName(const std::string& casePath) {
  const std::string base = CaseBase(casePath);
  return base.substr(NameStart(base));
}

std::string CaseRelativePath(const std::string& name, const std::string& casePath) {
  std::string p = name;
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.rfind("./", 0) == 0) p = p.substr(2);
  if (p.empty() || std::filesystem::path(p).is_absolute()) return p;
  return CaseFolder(casePath) + p;
}

bool IsSameFile(const std::string& path, const std::string& casePath) {
  std::error_code ec;
  return !path.empty() && !casePath.empty() && std::filesystem::equivalent(path, casePath, ec) && !ec;
}

bool NamesSameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (IsSameFile(a, b)) return true;
  std::error_code ec, ec2;
  const auto left = std::filesystem::absolute(a, ec).lexically_normal();
  const auto right = std::filesystem::absolute(b, ec2).lexically_normal();
  return !ec && !ec2 && left == right;
}

std::string RunCopyOf;

std::string RunOutputNamed(const std::string& path, const std::string& casePath) {
  if (!RunCopyOf.empty() && NamesSameFile(path, CaseFilePath(RunCopyOf))) return "CASE";
  const std::string base = ResultsBase(casePath);
  const struct {
    const char* word;
    std::string file;
  } outputs[] = {{"CASE", CaseFilePath(casePath)},
                 {"REPORT", base + ".res"},
                 {"PLOT TABLE", base + ".tbl"},
                 {"DLSODA MESSAGE", CaseFolder(casePath) + "message.ode"}};
  for (const auto& output : outputs)
    if (NamesSameFile(path, output.file)) return output.word;
  // The run's lock and the hidden temporaries its results are written to
  // (".<base>.<ext>.<pid>-<serial>-<random>.tmp") are removed at its end.
  if (NamesSameFile(path, OutputLockPath(base))) return "LOCK";
  namespace fs = std::filesystem;
  std::error_code ec, ec2;
  const fs::path named = fs::absolute(path, ec).lexically_normal();
  const fs::path own = fs::absolute(base, ec2).lexically_normal();
  const std::string name = named.filename().string();
  if (!ec && !ec2 && named.parent_path() == own.parent_path() && name.size() > 4 &&
      name.rfind("." + own.filename().string() + ".", 0) == 0 && name.ends_with(".tmp"))
    return "TEMPORARY";
  return {};
}

}  // namespace solvarion
