// Changes of the table store beyond the imports: giving an untyped table a
// type, and copying chosen tables from a standard or case file.
#pragma once
#include <string>
#include <vector>

#include "case/tables/table_store.h"

namespace solvarion {

// Number of columns of table K as the type change counts them: 3 when its
// first row holds a third value, else 2.
int TableColumnCount(int k);

// Gives table K the type TYPE ("TABLE TIME TEMP", "TABLE TIME TEMP TEMP2",
// or "TABLE TEMP RExxx" with the reaction line REACTION, "RE<n>: ...").
// Every table that would clash with the new header (another time table, or
// the same reaction table) is offered for replacement first; a No, a type
// that cannot be built or a K outside the store changes nothing. On success
// the clashing tables are gone, table K carries the new header and is the
// current table, its rows holding the values the type reads (a third value
// dropped for a type of two: a row is read whole); NEWHEADER receives the
// header. False: nothing changed.
bool ChangeTableType(int k, const std::string& type, const std::string& reaction, std::string& newHeader);

// The label of the reaction line REACTION ("RE12: A = B" gives "RE12"):
// "RE" and a whole number before its first colon; empty for any other text,
// which names no reaction for a rate table.
std::string ReactionLabel(const std::string& reaction);

// The numbers of the case's reactions whose rate constant comes from a
// table (";A=TABLE" among their parameters), in line order, each once; a
// reaction commented out ("!" first) is left out. "TABLE TEMP RE" and such
// a number is a rate-table header a run accepts.
std::vector<int> TabulatedReactions();

// Copies the tables whose list items are ITEMS (marker and header, as
// TablesInFile gives them) from SOURCE, in list order, searching onwards
// for the next table of that header as TablesInFile found it (a header
// followed by its rows). A table the run refuses with the case (one the
// case reads with fewer than 2 rows among them) is named with the run's
// message and not copied. Whenever the store holds a table of the same header - one of the case or
// one just copied - the user is asked whether to replace it; No drops the
// copy. A table with a row that does not read (a value missing or no
// number) is named with FILE and not copied. Returns the number of tables
// added.
int ExtractTables(TableSource& source, const std::vector<std::string>& items, const std::string& file = {});

}  // namespace solvarion
