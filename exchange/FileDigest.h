#pragma once

#include "exchange/ExchangeFiles.h"

#include <QByteArray>
#include <QString>
#include <optional>

class DbConnection;

// The digest of an exchange file's content, kept in a table of its own, so
// that a file damaged on its way (a byte of a value changed) is refused
// rather than imported as whole. Every other table stays as it was, so a
// reader that knows no digest still reads the file, and a file made before
// files carried one is read as it stands.
//
// The digest covers each table and column the import reads, the file's
// marker and the set that made it: per table, the hash of each row in a
// canonical form (an amount to its four places, a whole number as such,
// texts and blobs as their bytes), the rows in the order of their hashes.
// A file of the same rows digests alike whatever backend made it and in
// whatever order its rows were written.
namespace FileDigest {

inline const QString Table = QStringLiteral("ExchangeDigest");
// How the digest is made: BLAKE2b-256 over the form above, version 1 of
// the form. A file of a later version is a newer program's.
inline constexpr int MethodVersion = 1;
inline const QString MethodName = QStringLiteral("blake2b-256/");
inline const QString Method = MethodName + QString::number(MethodVersion);

// The digest of the file's content; nullopt, with why, when the file cannot be read.
std::optional<QByteArray> of(DbConnection& file, ExchangeFiles::FileKind kind, QString* why);

// Writes the digest of what the file holds into its digest table, made when missing.
bool write(DbConnection& file, ExchangeFiles::FileKind kind, QString* why);

// Why the file is refused as damaged; empty when its content matches its
// digest or it carries none.
QString check(DbConnection& file, ExchangeFiles::FileKind kind);

} // namespace FileDigest
