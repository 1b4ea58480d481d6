// Fuzz target: any bytes as the settings file Solvarion.ini through the
// window's settings reader. The read must end with every value inside the
// bounds the window can show (or its default); a crash, a hang or a value
// out of bounds is a finding.
#include <cstdlib>

#include "app/services/settings_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace solvarion;
  using namespace solvarion::ui;
  fuzz::QuietPorts();
  static const std::string path = fuzz::ScratchPath("Solvarion.ini");
  fuzz::WriteInput(path, data, size);
  SettingsRecord s;
  SetSettingDefaults(s);
  ReadSettingsFile(path, s);
  if (!WindowFontSizeAcceptable(s.WindowFontSize)) std::abort();
  for (FontRole role : {ReportFont, GraphicsFont})
    if (!FontSizeAcceptable(s.Fonts[role].Size)) std::abort();
  (void)SettingsFileLines(s);
  return 0;
}
