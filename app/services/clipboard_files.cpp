// Clipboard text and the raw files that store it byte for byte.
#include "app/services/clipboard_files.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"

namespace solvarion::ui {

int LastFileError = 0;

namespace {

std::array<int, 100>& FileHandleTable() {
  static std::array<int, 100> table = [] {
    std::array<int, 100> t;
    t.fill(-1);
    return t;
  }();
  return table;
}

bool ValidUnit(int unit) { return unit >= 1 && unit <= 99; }

}  // namespace

bool OPEN_WRITE(int unit, const std::string& name) {
  if (!ValidUnit(unit)) return false;
  int& fd = FileHandleTable()[unit];
  if (fd >= 0) ::close(fd);
  fd = OpenRegularForWriting(Trim(name), O_CREAT | O_TRUNC);
  if (fd < 0) {
    LastFileError = errno;
    return false;
  }
  return true;
}

bool WRITE_BYTES(int unit, const char* buffer, std::size_t n) {
  if (!ValidUnit(unit) || FileHandleTable()[unit] < 0) return false;
  std::size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(FileHandleTable()[unit], buffer + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

bool CLOSE_FILE(int unit) {
  if (!ValidUnit(unit) || FileHandleTable()[unit] < 0) return false;
  int fd = FileHandleTable()[unit];
  FileHandleTable()[unit] = -1;
  return ::close(fd) == 0;
}

void WRITETOCLIPBOARD(std::string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  std::string t = Trim(std::string(text));
  clipboard->setText(QString::fromLatin1(t.data(), static_cast<int>(t.size())));
}

bool StoreTextInFile(std::string_view data, const std::string& file) {
  // Through the one writer of the user's files: a failed write leaves no
  // half text that a later read could take for the clipboard's.
  if (WriteUserFileBytes(Trim(file), data)) return true;
  WARN(WithWriteFailure("Problem storing text in " + Trim(file)));
  return false;
}

ClipboardFile CLIPBOARDTOFILE(const std::string& file) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
  QByteArray bytes;
  if (mime && mime->hasText()) bytes = mime->text().toLatin1();
  std::string_view data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (std::size_t nul = data.find('\0'); nul != std::string_view::npos) data = data.substr(0, nul);
  if (data.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    // No text: an earlier paste left in FILE must not pass for this one.
    WriteUserFileBytes(Trim(file), {});
    return ClipboardFile::NoText;
  }
  return StoreTextInFile(data, file) ? ClipboardFile::Written : ClipboardFile::Failed;
}

}  // namespace solvarion::ui
