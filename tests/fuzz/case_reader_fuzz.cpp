// Fuzz target: any bytes as a case file through the engine's reader and the
// reaction translation. The reader must end in an error message or a clean
// read; a crash, a hang or an index outside a list is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/console_ports.h"
#include "engine/base/messages.h"
#include "engine/input/case_reader.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"

namespace {

std::string CasePath() {
  auto dir = std::filesystem::temp_directory_path() /
             ("solvarion-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / "fuzz.slc").string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace solvarion;
  static const std::string path = CasePath();
  static bool once = [] {
    SetMessagePort(std::make_shared<SilentMessagePort>());
    return true;
  }();
  (void)once;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  InputFileName = path;
  ErrorText.clear();
  ErrorLine.clear();
  RunParameters.ErrorColumn = 0;
  CLEANUP();
  INITGLOB();
  RunParameters.IdentificationLineCount = 0;
  OPENCH(INPUT);
  if (!ErrorSet()) CHEMINP();
  CH(INPUT).close();
  CLEANUP();
  return 0;
}
