#pragma once

#include "exchange/CopySteps.h"

#include <QString>
#include <QVariant>
#include <optional>

class DbConnection;

// SQLite's copy inside the database, both ways: making a file from an SQLite
// set attached to the file's connection, and importing a file attached to an
// SQLite set's connection. A step copies by one INSERT ... SELECT instead of
// reading and writing every value through Qt.
namespace CopyEngine {

struct KindInFile;

// The account set's own file, attached to the exchange file's connection when
// the set is an SQLite one.
inline const QString AttachedSet = QStringLiteral("exchange_source");

// Adds exchange_shape (what a step's values ask of the copy) to an SQLite
// connection; false when it cannot.
bool addShapeFunction(DbConnection& connection);

// Copies one step of a file being made inside SQLite: the rows of `from`
// (tables of the attached set) that meet `condition`, in `order`. Nullopt
// when the step must go row by row: a value the row path converts otherwise
// than as it stands.
std::optional<bool> copyInsideSqlite(DbConnection& file, const Progress& progress,
                                     const QString& caption, const StepShape& shape,
                                     const QString& alias, const QString& from,
                                     const QString& condition, const QVariantList& values,
                                     const QString& order, QString* why);

// The file attached to an SQLite set's own connection, so that SQL copies its
// rows straight across; detached when the import is over, committed or not.
class AttachedExchangeFile {
public:
    static constexpr const char* Name = "ExchangeFile";

    AttachedExchangeFile(DbConnection& connection, const QString& path);
    ~AttachedExchangeFile();
    AttachedExchangeFile(const AttachedExchangeFile&) = delete;
    AttachedExchangeFile& operator=(const AttachedExchangeFile&) = delete;

    bool attached() const { return m_attached; }
    const QString& error() const { return m_error; }
    static QString table(const QString& name) {
        return QLatin1String(Name) + QLatin1Char('.') + name;
    }

private:
    DbConnection& m_connection;
    bool m_attached = false;
    QString m_error;
};

// SQLite's page cache for the length of an import: the ledger's indexes are
// keyed by product, date and serial, so a large import writes each of them
// out of order, and the default cache of 2 MB sends most steps to the disk.
// The sorts that rebuild those indexes and order the copied rows share their
// work with helper threads meanwhile, and the temporary tables of the import
// keep their pages in memory.
class ImportPageCache {
public:
    explicit ImportPageCache(DbConnection& connection);
    ~ImportPageCache();
    ImportPageCache(const ImportPageCache&) = delete;
    ImportPageCache& operator=(const ImportPageCache&) = delete;

private:
    // The setting's value before, invalid when it could not be read.
    QVariant setFor(const QString& pragma, const QString& value);
    void restore(const QString& pragma, const QVariant& previous);

    DbConnection& m_connection;
    QVariant m_cache;
    QVariant m_tempCache;
    QVariant m_threads;
};

// The headers, sub-table lines and stock lines of kind `k` copied from the
// attached file by three statements, their links following the documents
// (ImportLinks), the headers marked as of `origin`; every value is plain.
bool copyKindBySql(DbConnection& db, int k, const KindInFile& in, const StepShape& stockShape,
                   qint64 firstLine, int origin, const Progress& progress, QString* why);

} // namespace CopyEngine
