// Loading a case into the document: defaults, the reader with its second
// pass, the temperature-table check, and telling the user how it went.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <filesystem>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "case/case_document.h"
#include "case/case_files.h"
#include "case/case_read_port.h"
#include "case/case_reader.h"
#include "case/case_text.h"
#include "case/plots/data_files.h"
#include "case/run_copy_mark.h"
#include "case/tables/table_store.h"
#include "case/utf8_text.h"
#include "case/written_text.h"
#include "engine/base/channels.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/file_bytes.h"
#include "engine/base/input_file.h"
#include "engine/kinetics/temp_tables.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"

namespace solvarion {

using namespace casetext;

std::string CaseDateText(const std::tm& t) {
  static const std::string days = "Sun Mon Tue Wed Thu Fri Sat ";
  static const std::string months = "-jan--feb--mar--apr--may--jun--jul--aug--sep--oct--nov--dec-";
  const int wd = std::clamp(t.tm_wday, 0, 6);
  const int mo = std::clamp(t.tm_mon, 0, 11);
  return Trimmed(Fmt("(A,I0,A,I4,1X,I2.2,A,I2.2)",
                     {days.substr(static_cast<std::size_t>(wd) * 4, 4), t.tm_mday,
                      months.substr(static_cast<std::size_t>(mo) * 5, 5), t.tm_year + 1900, t.tm_hour, ":",
                      t.tm_min}));
}

namespace {

// The case file's time: its last write, or its creation (status change)
// time when that is zero.
bool FileDate(const std::string& path, std::string& text) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  std::time_t when = st.st_mtime != 0 ? st.st_mtime : st.st_ctime;
  std::tm local{};
  localtime_r(&when, &local);
  text = CaseDateText(local);
  return true;
}

// The error listing: every case line, cut to 200 characters.
std::string WriteErrorListing(const std::string& casePath) {
  const std::filesystem::path folder = std::filesystem::path(casePath).parent_path();
  const std::filesystem::path listing = folder / ErrorListingFile;
  // A file the program makes for itself: made afresh, a link planted at its
  // name is replaced, never written through.
  Channel out;
  if (!out.openReplacing(listing.string())) return listing.string();
  // Read in pieces: a line of any length takes no more memory than its
  // first 200 characters.
  TextLines in(casePath, 200);
  std::string l;
  // A record without an end in megabytes is listed too, as the last line.
  while (in.readLine(l) || in.interrupted()) {
    out.writeLine(Trimmed(l));
    if (in.interrupted()) break;
  }
  out.close();
  return listing.string();
}

// BYTES without its first line when that line is a run copy's mark.
std::string_view WithoutRunCopyMark(std::string_view bytes) {
  const std::size_t end = bytes.find('\n');
  std::string first(bytes.substr(0, end));
  if (!first.empty() && first.back() == '\r') first.pop_back();
  if (!IsRunCopyMark(Trimmed(first))) return bytes;
  return end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
}

std::shared_ptr<CaseReadPort>& ReadPort() {
  static std::shared_ptr<CaseReadPort> port;
  return port;
}

// Set by the reading (on the thread that reads), looked at after it.
std::atomic<bool> ReadStopped{false};

// The read stopped by the user: the part read is no case. The document is
// left empty, as after New, and nothing is told about the part.
void ForgetStoppedRead() {
  CLEANUP();
  ReleaseWindowCaseLists();
  DEFAULT_VALUES();
  CaseFileDate.clear();
  CaseReadCut.clear();
  ErrorText.clear();
  ErrorLine.clear();
  InputErrorCount = 0;
  InputErrorsFound = false;
}

bool ReadCase(const std::string& caseName, bool showmsg);

}  // namespace

void SetCaseReadPort(std::shared_ptr<CaseReadPort> port) { ReadPort() = std::move(port); }

bool CaseReadWasStopped() { return ReadStopped.load(); }

void NoteCaseReadCut(const std::string& why) {
  CaseReadCut = "Only part of the case file " + Trimmed(InputFileName) + " was read: " + why;
}

std::string CaseSaveRefusal() {
  if (CaseReadCut.empty()) return {};
  return CaseReadCut + "\rMend the file and load it again: the part read is not the whole case";
}

std::string CaseRunRefusal() {
  if (std::string refusal = CaseSaveRefusal(); !refusal.empty()) return refusal;
  return UntypedTableRefusal();
}

bool LOADCASE(const std::string& caseName, bool showmsg) {
  // The name is copied: the reading may run on another thread while the
  // window's own name of the case stays where it is.
  const std::string name = caseName;
  if (const std::shared_ptr<CaseReadPort> port = ReadPort()) {
    bool result = false;
    port->read(name, [&] { result = ReadCase(name, showmsg); });
    return result;
  }
  return ReadCase(name, showmsg);
}

namespace {

bool ReadCase(const std::string& caseName, bool showmsg) {
  CaseLoading = true;
  CaseEncoding = TextEncoding::Ascii;
  ReadStopped = false;
  DEFAULT_VALUES();
  CaseWindow().tabularPageReset();
  if (CaseLoaded) {
    CLEANUP();
    ReleaseWindowCaseLists();
  }
  STARTRUN();
  CaseLoaded = CaseChanged = ReactionsEdited = false;
  InputFileName = Trimmed(caseName);
  // The case's folder becomes current below: keep the path valid after it.
  std::string path = InputFileName;
  if (!path.empty()) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    if (!ec) path = absolute.string();
  }
  bool result = false;

  Channel& input = CH(INPUT);
  input.close();
  std::string date;
  errno = 0;
  // A file larger than any case can be is refused here, before a byte of
  // it is read.
  if (path.empty() || !FileDate(path, date) || !input.open(path, true, LargestUserFile)) {
    const int code = errno;
    CaseFileDate.clear();  // no file read: the case has no date (the window tells a failed open by it)
    CaseWindow().showMainWindow();
    // A folder, a FIFO or a device is never read, nor a file too large: say
    // which it is.
    const bool told = !path.empty() && (code == EISDIR || code == NotRegularFileCode || code == TooLargeFileCode);
    WARN("Error opening input file :" + InputFileName + (told ? "\r" + FileErrorText(code) : std::string()));
  } else {
    CaseFileDate = date;
    std::error_code ec;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::current_path(folder, ec);  // not reported
    CaseFileFolder = folder.string();
    CLEANUP();
    ReleaseWindowCaseLists();
    INITGLOB();
    DEFAULT_VALUES();
    // Typed text goes into the case in the file's own encoding, found
    // once the file is read.
    CaseEncoding = TextEncoding::Ascii;
    ErrorText.clear();
    ErrorLine.clear();
    InputErrorCount = 0;
    try {
      CHEM_INPUT(showmsg);
      if (!ErrorSet() && !RunStopRequested()) {
        // The table check may put 298.15 into TEMP; the document keeps its own.
        const double temp = RunParameters.TEMP;
        TABTTEMP();
        RunParameters.TEMP = temp;
      }
    } catch (const std::bad_alloc&) {
      // A model whose arrays the machine cannot hold: the file is named.
      ErrorText = "PROBLEM TOO BIG FOR MACHINE SIZE&" + InputFileName;
      ++InputErrorCount;
      LogLine(ErrorText);
      NoteCaseReadCut("the machine cannot hold it");
    } catch (const std::exception& e) {
      // A fault of the reader must not take the window down: the load fails.
      ErrorText = std::string("Internal error while reading the case: ") + e.what();
      ++InputErrorCount;
      LogLine(ErrorText);
      NoteCaseReadCut("the reading failed");
    }
    if (!RunStopRequested() && CaseReadCut.empty()) {
      // The file as read is what a save writes again where nothing changed;
      // a run copy's mark, which the reader does not take into the case,
      // is not the case's either.
      // Read only now: a file the reader refused (a line too long, say) is
      // never held whole. A machine that cannot hold it twice keeps no
      // text (a save then writes the case in the window's own form).
      std::string bytes;
      try {
        ReadFileBytes(path, bytes);  // blank when it cannot be read whole
      } catch (const std::bad_alloc&) {
        bytes.clear();
      }
      CaseEncoding = EncodingOf(bytes);
      KeepCaseFileRead(WithoutRunCopyMark(bytes), CaseFileFolder);
      NoteCaseFileOnDisk(path, bytes);
    }
    if (RunStopRequested()) {
      ReadStopped = true;
      ForgetStoppedRead();
    } else if (!ErrorSet() && !InputErrorsFound) {
      CaseLoaded = true;
      result = true;
      CaseWindow().clearGraphicsBoxes();
    } else if (!ErrorSet() && InputErrorsFound) {
      CaseWindow().showLog();
    } else if (showmsg && !InputErrorsFound) {
      std::string text = Trimmed(ErrorText);
      std::replace(text.begin(), text.end(), '&', '\r');  // "&" breaks an engine message into lines
      WARN("Error in input: " + text + "\r" + Trimmed(ErrorLine) + "\rCheck the whole case");
      const std::string listing = WriteErrorListing(path);
      CaseWindow().showErrorListing(listing, "Erroneous Casefile:");
    } else {
      CaseWindow().showLog();
    }
    input.close();
  }
  CaseWindow().resetCurrentTable();
  ENDRUN();
  CaseLoading = false;
  return result;
}

}  // namespace

}  // namespace solvarion
