#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

class TdmPublic;

// The set's counters as an import draws from them or raises them.
namespace CopyEngine {

bool raiseCounter(TdmPublic& dm, int row, qint64 value, QString* why);
bool raiseSequence(TdmPublic& dm, const QString& table, const QString& column, qint64 value,
                   QString* why);

// New IDs for `count` rows of an identity column, inside the import's
// transaction. On PostgreSQL the caller holds a lock on `table` that keeps
// every other writer's INSERT out until the import ends.
std::optional<QList<qint64>> reserveIds(TdmPublic& dm, const QString& table, int count,
                                        QString* why);

// The TabAuthor values an import's new documents take (serials, receipt and
// payment IDs), drawn before its transaction in one short step of their own,
// as a save draws its own: drawn inside, the rows would stay locked until the
// import ends, and every clerk's save waits on the serial's row for as long
// (PostgreSQL keeps a row lock to the end of its transaction, a savepoint's
// release too). An import that does not commit gives them back when no one
// has drawn past them since; else they stay a gap, as a failed save's do.
class ImportDraws {
public:
    explicit ImportDraws(TdmPublic& dm) : m_dm(dm) {}
    ~ImportDraws();
    ImportDraws(const ImportDraws&) = delete;
    ImportDraws& operator=(const ImportDraws&) = delete;

    // `counts`: values wanted per row (rows with 0 are left alone).
    bool draw(const QList<std::pair<int, int>>& counts, QString* why);
    // The first value drawn of a row; -1 when none was.
    qint64 first(int counter) const;
    // The import committed: the values stay used.
    void keep() { m_kept = true; }

private:
    TdmPublic& m_dm;
    QList<std::pair<int, int>> m_counts;
    QList<qint64> m_last;
    bool m_kept = false;
};

} // namespace CopyEngine
