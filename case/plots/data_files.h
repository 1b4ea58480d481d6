// Experimental data files: columns of measured values in a text file, named
// DF<n> by the case. Their analysis (separators, columns, header, rows), the
// loaded-data store that holds the one file last read, the column names of a
// header, and the checks of the DF names that plot commands use.
#pragma once
#include <string>
#include <vector>

#include "engine/base/arrays.h"

namespace solvarion {

// The folder of the case file (absolute): relative data-file names (".\name",
// "name", "sub/name") are read against it, never the process's current folder.
// LOADCASE and a save into another folder set it; blank before any case was loaded.
extern std::string CaseFileFolder;

// The path to open for the data-file name NAME ("\" and "/" both separate).
std::string DataFilePath(const std::string& name);
// NAME as a case file in FOLDER names it so that it finds the same file: a
// relative name read from the case's own folder stays as it is; otherwise
// ".\" + name for a file in FOLDER, else the file's absolute path. The data
// file list shows the names from the case's folder, all in this one form.
std::string DataFileNameFrom(const std::string& name, const std::string& folder);
// The data files of the case's list named from FOLDER, which becomes the case
// file's folder (the case was saved there).
void MoveDataFileNames(const std::string& folder);

// Opens FILE and finds its column count NCOL, its header line HEADER (blank
// when the first line is a data row) and its row count NROW. FILE becomes
// ".\" + name when it lies in the case file's folder. False, after "Unable to
// open datafile: " (with "Check Graphics Setup" when SETUPHINT), when it
// cannot be opened, and after its own message when a line that is no
// reading lies among or after the readings (as the run refuses the file):
// NCOL = NROW = -1.
bool ANALYZE_DF(std::string& file, std::string& header, int& ncol, int& nrow, bool setupHint);

// The loaded-data store: the values of one file, (column, row) from 1.
extern Array2<std::string> DFTexts;  // each value's token as written (20 characters)
extern Array2<double> DFValues;
extern std::string LoadedDataFile;   // blank when the store holds nothing
extern int LoadedRowCount;           // rows actually held (a changed file may give fewer)

// Reads NROW rows of NCOL values of FILE (analysed with HEADER) into the
// store. False with "Unexpected end of datafile" when the file has fewer
// lines; a row that no longer reads ends the rows held (a file changed since
// its analysis), with a message. Counts of 0 or less load nothing.
bool LOAD_DF(const std::string& file, const std::string& header, int ncol, int nrow);

// Drops the store, so the next drawing reads its file again.
void ForgetLoadedDataFile();

// Makes the store hold data file DFNO of DataFileList, reading it only when
// the store holds anything else (another name, header or counts). False when
// the entry is missing or unusable or the file cannot be read.
bool LoadDataFileEntry(int dfno);

// The column names of a data file: from HEADER (split at ";" when it holds
// one, else at blanks), the rest "DF<n>(1)", "DF<n>" (two columns) or
// "DF<n>(<j>)". Element j-1 names column j.
std::vector<std::string> SPLIT_HEADER(const std::string& header, int ncol, int dfno);

// A data-file name of a plot command taken apart: DF2 -> 2, column 0;
// DF2(3) -> 2, column 3. False when NAME has another form.
bool ParseDataFileName(const std::string& name, int& dfno, int& column);
// True when data file DFNO is in the case's list with rows and columns, and
// COLUMN (0: the file as a whole, which needs two columns) is one of them.
bool DataColumnUsable(int dfno, int column);

}  // namespace solvarion
