// Plain text to and from the clipboard, and the raw file routines that store
// the clipboard's text byte for byte.
#pragma once
#include <string>
#include <string_view>

namespace solvarion::ui {

// Puts TEXT without trailing blanks on the clipboard.
void WRITETOCLIPBOARD(std::string_view text);
// Stores the clipboard's text in FILE ("Problem storing text in " on failure).
// Without text on the clipboard FILE is left empty, so that an earlier
// paste never passes for this one.
enum class ClipboardFile { Written, NoText, Failed };
ClipboardFile CLIPBOARDTOFILE(const std::string& file);

// Raw files by unit number 1..99 (outside: false).
bool OPEN_WRITE(int unit, const std::string& name);
bool WRITE_BYTES(int unit, const char* buffer, std::size_t n);
bool CLOSE_FILE(int unit);
// The system's error code of the last failed open.
extern int LastFileError;

// Writes DATA to FILE as the clipboard file does, replacing the old file
// only once the new one is complete; false on failure (after the warning
// "Problem storing text in " with the file and the reason).
bool StoreTextInFile(std::string_view data, const std::string& file);

}  // namespace solvarion::ui
