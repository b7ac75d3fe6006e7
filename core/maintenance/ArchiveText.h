#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A PostgreSQL backup (pg_dump's custom format) read as text through
// pg_restore, never run: the rows of its tables and the positions of its
// sequences out of `pg_restore --data-only -f -`, and the names of its
// entries out of `pg_restore --list`. Nothing here talks to a database.
namespace ArchiveText {

// The rows pg_restore wrote for one table: the COPY text format, one line a
// row, each ending in a newline.
struct TableRows {
    QString schema; // empty when the statement named none
    QString name;
    QStringList columns;
    qsizetype begin = 0; // the rows' bytes in the text read
    qsizetype end = 0;
};

struct SequencePosition {
    QString schema;
    QString name;
    qint64 value = 0;
    bool called = true;
};

struct DataSection {
    QList<TableRows> tables;
    QList<SequencePosition> sequences;
};

// Reads the data section; false with the reason when a table's rows do not
// end or a statement pg_restore writes for rows or positions is not of the
// shape it writes them in.
bool readData(const QByteArray& text, DataSection* out, QString* why);

// One entry of the archive's list.
struct Entry {
    QString kind;   // "TABLE", "TABLE DATA", "FUNCTION", ...
    QString schema; // "-" for objects outside a schema
    QString tag;    // "carrier", "side()", "tabclient tabclient_pkey"
    // The entry as pg_restore lists it, without its numbers and owner.
    QString shown() const;
    // The name the object itself has: the tag's last word, before any "(".
    QString objectName() const;
};
QList<Entry> readList(const QByteArray& text);

// A field of the COPY text format as the value it stands for; null for \N.
QString fieldValue(QByteArrayView field);

} // namespace ArchiveText
