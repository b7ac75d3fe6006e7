#pragma once

class DbConnection;
class QString;

// The triggers and views of a SQLite set are the only text in its file that
// runs: a trigger when the program writes, a view when it reads. A restored
// file (or one changed by hand) may bring its own, even beside a mark that
// looks current, so they are compared whatever the mark says.
//
// On PostgreSQL the restore brings only rows, and a trigger, view or rule
// made there by hand is the database owner's doing: both calls leave it be.
namespace OwnCode {

// Whether the set's triggers and views are exactly the program's, by name and
// definition; one query of the catalogue. Always true on PostgreSQL.
bool exact(DbConnection& connection);

// Drops every trigger and view that is not the program's own (another name,
// or the program's name over another definition) and names each in the error
// log (Bak.Txt); makes again the program's views that are missing. The
// program's triggers are made again by the totals they keep (KeptTotals),
// which refill those totals, so this runs before them.
bool keepOnlyOwn(DbConnection& connection, QString* error = nullptr);

} // namespace OwnCode
