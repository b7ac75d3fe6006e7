#pragma once

#include "exchange/ExchangeSteps.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class DbConnection;
class TdmPublic;

// Where an imported document comes from. Every set has an identity of its
// own (row 0 of tabExchangeOrigin); a file names the identity of the set that
// made it, and the set that imports it keeps, per document, the origin and
// the document's ID and number there (tabExchangeDoc). An import replaces only
// what came earlier from the same origin; a set's own documents, and those of
// other origins, are never touched.
namespace DocumentOrigins {

// The set that made a file; an empty identity for a file that names none
// (made before files named their origin), which never replaces anything.
struct FileOrigin {
    QString identity;
    QString code;
    QString name;
    bool known() const { return !identity.isEmpty(); }
    // "A01 总店" for messages, or the identity when the set gave no code or name.
    QString label() const;
};

// The table of a file naming the set that made it.
inline const QString FileOriginTable = QStringLiteral("ExchangeOrigin");

// The set's own identity; empty (with the reason) when it cannot be read.
QString ownIdentity(DbConnection& set, QString* why);
// Writes the set's identity, its code and its name (as the set list knows
// them) into a file being made.
bool writeFileOrigin(DbConnection& set, DbConnection& file, const QString& code,
                     const QString& name, QString* why);
// The name the set list (Config.ini) gives the set of that code; empty when
// it names none.
QString setNameOf(const QString& code);
// The origin a file names; nullopt when the file cannot be read.
std::optional<FileOrigin> readFileOrigin(DbConnection& file, QString* why);

// The row of tabExchangeOrigin for the origin: its ID, or -1 when the set has
// imported nothing from it yet.
std::optional<int> findOrigin(DbConnection& set, const FileOrigin& origin, QString* why);
// The same, made (or its code and name brought up to date) inside the
// import's transaction.
std::optional<int> takeOrigin(DbConnection& set, const FileOrigin& origin, QString* why);

// Where a new document of a kind takes its ID, as the kind's own saves do.
struct IdSource {
    enum Kind { Serial, Counter, Identity } kind = Serial;
    int counter = -1; // the TabAuthor row, for Counter
};
IdSource idSourceOf(const ExchangeSteps::DocumentKind& kind);

// How an import writes a column of a document it brings: as the file holds
// it, or following the documents and lines to their new IDs here.
enum class Link {
    None,            // written as the file holds it
    OwnId,           // the document's own new ID (header ID, line's header link)
    OwnSerial,       // the document's new serial
    OwnIdOrNone,     // the new ID when it names the document itself, else -1
    OwnSerialOrNone, // the new serial when it is the document's own, else -1
    SaleOf,          // a sales bill: of the file, or of the same origin earlier
    ComeInOf,        // a goods receipt: likewise
    Cleared,         // a link no import can follow: -1
};
// The rule of a column of a table the business engine writes.
Link linkOf(const QString& table, const QString& column);

} // namespace DocumentOrigins
