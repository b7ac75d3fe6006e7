#pragma once

#include <QString>
#include <future>

class DbConnection;

// What an exchange file must hold before any of it is written: every number
// within what the set's columns and sums take, a business file's stock lines
// present, each line's quantity of the sign its kind allows, and every
// product, warehouse and client its documents name already in the set.
// Each check reads the file by SQL in one pass per table, with a function of
// ours doing the per-value work in C.
namespace ImportFileChecks {

// The largest magnitude an amount or quantity of a file may have: what a
// clerk may type, so that sums of lines still fit.
inline constexpr double AmountLimit = 1e12;

// Why the business file open on `file` may not be imported into the set on
// `set`; empty when it may. Reads the set: the import calls it inside its
// transaction, before it writes anything.
QString businessFile(DbConnection& file, DbConnection& set);

// Why the business file open on `file` is not whole; empty when it is: every
// stock line belongs to a document of the file as that document's kind
// carries it, every sub-table row names a document of the file, and every
// document of a kind that moves stock has lines. Reads the file alone, so
// that a damaged file is said before the clerk is asked anything.
QString wholeBusinessFile(DbConnection& file);
// The same on a connection and thread of its own, while the caller reads
// the file (`path`) for the import, and beside it, on another, whether the
// file's content matches its digest (FileDigest), which is said first.
std::future<QString> wholeBusinessFileMeanwhile(const QString& path);

// Why the base-data file open on `file` may not be imported; empty when it may.
QString baseFile(DbConnection& file);

// The document of the file (its kind and number) whose row the database
// refused, when the refusal names the row: a bulk copy's "COPY table, line n"
// counts the rows of the step (`step`, its progress caption) in the order
// the import writes them. Empty when it cannot be told.
QString documentOfRefusal(DbConnection& file, const QString& refusal, const QString& step);

} // namespace ImportFileChecks
