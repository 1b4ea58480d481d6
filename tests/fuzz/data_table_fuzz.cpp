// Fuzz target: any bytes as a measured-data file (its analysis and its
// rows), as a table file and as pasted table text (the table import), and
// as a file whose tables are offered for extraction. Each must end in a
// message or a stored table; a crash, a hang or an index outside a list is
// a finding.
#include "case/case_document.h"
#include "case/plots/data_files.h"
#include "case/tables/table_files.h"
#include "case/tables/table_store.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace solvarion;
  fuzz::QuietPorts();
  static const std::string path = fuzz::ScratchPath("fuzz.dat");
  fuzz::WriteInput(path, data, size);

  std::string file = path, header;
  int ncol = 0, nrow = 0;
  if (ANALYZE_DF(file, header, ncol, nrow, false)) LOAD_DF(file, header, ncol, nrow);
  ForgetLoadedDataFile();

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TableSource source = TableSourceOf(text);
  ImportTableFile(source, path);
  source = TableSourceOf(text);
  ImportPastedTable(source, path);
  source = TableSourceOf(text);
  TablesInFile(source);
  // The next input starts from an empty store.
  while (TableCount > 0) RemoveTableFromIndex(TableCount);
  DEFRAG_TABLES();
  return 0;
}
