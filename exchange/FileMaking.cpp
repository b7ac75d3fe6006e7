#include "exchange/CopyEngine.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DayBound.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqliteRowInserter.h"
#include "exchange/CopySteps.h"
#include "exchange/DocumentOrigins.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/ExportReads.h"
#include "exchange/FileDigest.h"
#include "exchange/RowWriter.h"
#include "exchange/RunStatement.h"
#include "exchange/SqliteInDatabaseCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <filesystem>

using ExchangeFiles::ColumnType;
using ExchangeFiles::FileKind;
using ExchangeSteps::Kind;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// How a PostgreSQL set sends a column, whose typed columns hold only numbers
// and times: the server gives each value in the form the row path would
// write (amounts as doubles, times as text), so rows are only written here.
// The test finds a value only the row path converts as it must be.
struct ConvertedColumn {
    QString expression;
    QString irregular;
};

std::optional<ConvertedColumn> convertedColumn(const QString& c, Kind kind, ColumnType type) {
    const QString time = S("to_char(") + c + S(", 'YYYY-MM-DD HH24:MI:SS')");
    // Years of four digits only: others print otherwise through Qt.
    const QString oddTime = S("(") + c + S(" < '1000-01-01' OR ") + c + S(" >= '9999-12-31')");
    const QString wholeNumber = S("abs(") + c + S(") >= 100000000000000");
    // A double keeps an amount exactly as money would only to four places.
    const QString amount = S("(abs(") + c + S(") >= 100000000000 OR ") + c + S(" <> round(CAST(") +
                           c + S(" AS NUMERIC), 4))");
    switch (type) {
    case ColumnType::Integer:
        if (kind == Kind::N || kind == Kind::T0)
            return ConvertedColumn{S("COALESCE(") + c + S(", 0)"), wholeNumber};
        if (kind == Kind::T)
            return ConvertedColumn{c, wholeNumber};
        return std::nullopt;
    case ColumnType::Number:
        if (kind == Kind::N)
            return ConvertedColumn{S("CAST(COALESCE(") + c + S(", 0) AS DOUBLE PRECISION)"),
                                   amount};
        if (kind == Kind::T)
            return ConvertedColumn{S("CAST(") + c + S(" AS DOUBLE PRECISION)"), amount};
        return std::nullopt;
    case ColumnType::Text:
        if (kind == Kind::T)
            return ConvertedColumn{S("CAST(") + c + S(" AS TEXT)"), S("FALSE")};
        if (kind == Kind::N)
            return ConvertedColumn{S("CASE WHEN ") + c + S(" IS NULL OR ") + c +
                                       S(" = '' THEN '0' ELSE CAST(") + c + S(" AS TEXT) END"),
                                   S("NOT (") + c + S(" IS NULL OR ") + c + S(" = '' OR ") + c +
                                       S(" ~ '^(0|[1-9][0-9]{0,12})$')")};
        return std::nullopt;
    case ColumnType::DateTime:
        if (kind == Kind::D)
            return ConvertedColumn{S("COALESCE(") + time + S(", '1999-01-01 00:00:00')"), oddTime};
        if (kind == Kind::T)
            return ConvertedColumn{time, oddTime};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

struct FileMaker {
    TdmPublic& dm;
    const Progress& progress;
    QString why;
    bool setAttached = false;    // the set's file is attached as AttachedSet
    bool serverConverts = false; // a PostgreSQL set sends values as written
    bool directWrites = false;   // rows go to the file through SqliteRowInserter

    // Copies the rows of `from` (its tables named "{set}table") meeting
    // `condition` in the order of `key` (a whole-number column): inside SQLite
    // when it can, else row by row (a line walk when `linesOf` names the header).
    bool copyStep(const QString& caption, const StepShape& shape, const QString& alias,
                  const QString& from, const QString& condition, const QVariantList& values,
                  const QString& key, const QStringList& linesOf = {},
                  const QString& linesOfOneHeader = {}) {
        // Rows written with their own key land in its order whatever the
        // order of writing; others take their row IDs from it.
        QString order;
        if (key.section(QLatin1Char('.'), 1).compare(shape.written.value(0), Qt::CaseInsensitive) !=
            0)
            order = linesOf.size() == 3 ? S("h.") + linesOf[1] + S(", ") + key : key;
        const auto inside =
            setAttached ? copyInsideSqlite(dm.acnLocal, progress, caption, shape, alias,
                                           QString(from).replace(S("{set}"), AttachedSet + S(".")),
                                           condition, values, order, &why)
                        : std::nullopt;
        if (inside)
            return *inside;
        const auto converted =
            copyConverted(caption, shape, alias, QString(from).remove(S("{set}")), condition,
                          values, key, linesOf, QString(linesOfOneHeader).remove(S("{set}")));
        if (converted)
            return *converted;
        return copy(caption, shape,
                    S("SELECT ") + prefixed(alias, shape.written) + S(", ") + key + S(" FROM ") +
                        QString(from).remove(S("{set}")) + S(" WHERE ") + condition,
                    values, key, -1, linesOf);
    }

    // Copies one step from a PostgreSQL set that converts every value itself;
    // nullopt when the step must go row by row (as copyInsideSqlite).
    std::optional<bool> copyConverted(const QString& caption, const StepShape& shape,
                                      const QString& alias, const QString& from,
                                      const QString& condition, const QVariantList& values,
                                      const QString& key, const QStringList& linesOf,
                                      const QString& linesOfOneHeader) {
        if (!serverConverts)
            return std::nullopt;
        QStringList expressions;
        QStringList irregular;
        QList<int> amounts; // columns read as doubles
        for (int i = 0; i < shape.written.size(); ++i) {
            const auto column = convertedColumn(alias + QLatin1Char('.') + shape.written[i],
                                                shape.kinds[i], shape.types[i]);
            if (!column)
                return std::nullopt;
            expressions << column->expression;
            irregular << column->irregular;
            if (shape.types[i] == ColumnType::Number)
                amounts << i;
        }
        DataQuery query(dm.acnDB);
        // An empty step (a kind without documents in the range, a sub-table
        // no longer written) is done at once instead of block by block.
        if (!query.run(S("SELECT 1 FROM ") + from + S(" WHERE ") + condition + S(" LIMIT 1"),
                       values, 1)) {
            why = query.lastErrorText();
            return false;
        }
        if (query.eof()) {
            startStep(progress, 0, caption);
            finishStep(progress);
            return true;
        }
        // A block of headers' lines: the planner would rather scan the whole
        // line table once per block than look each header's lines up by its
        // index, so each header's lines are asked for on their own (OFFSET 0
        // keeps the subquery from being merged back into a join).
        QString readFrom = from;
        QString readCondition = condition;
        if (linesOf.size() == 3 && !linesOfOneHeader.isEmpty()) {
            readFrom = linesOf[0] + S(" h CROSS JOIN LATERAL (SELECT * FROM ") + linesOfOneHeader +
                       S(" OFFSET 0) ") + alias;
            readCondition = linesOf[2];
        }
        if (directWrites) {
            const auto straight =
                copyStraight(caption, shape, alias, readFrom, readCondition, values, key, linesOf);
            if (straight)
                return *straight;
        }
        if (!query.run(S("SELECT 1 FROM ") + from + S(" WHERE ") + condition + S(" AND (") +
                           irregular.join(S(" OR ")) + S(") LIMIT 1"),
                       values, 1)) {
            why = query.lastErrorText();
            return false;
        }
        if (!query.eof())
            return std::nullopt;
        const int columns = int(shape.written.size());
        return writeRows(caption, shape,
                         S("SELECT ") + expressions.join(S(", ")) + S(", ") + key + S(" FROM ") +
                             readFrom + S(" WHERE ") + readCondition,
                         values, key, linesOf, [&](const DataQuery& read, QVariantList& row) {
                             for (int i = 0; i < columns; ++i)
                                 row << read.value(i);
                             // Under high precision the driver may hand a double over as text.
                             for (const int i : amounts)
                                 if (row[i].typeId() == QMetaType::QString &&
                                     !row[i].toString().isEmpty())
                                     row[i] = row[i].toString().toDouble();
                             return true;
                         });
    }

    // Copies one step of a PostgreSQL set read in the server's binary form
    // (ExportReads); nullopt when it must go another way.
    std::optional<bool> copyStraight(const QString& caption, const StepShape& shape,
                                     const QString& alias, const QString& from,
                                     const QString& condition, const QVariantList& values,
                                     const QString& key, const QStringList& linesOf) {
        ExportReads::Step step;
        step.table = shape.table;
        step.columns = shape.written;
        QStringList expressions;
        for (int i = 0; i < shape.written.size(); ++i) {
            const auto take = ExportReads::takeOf(shape.kinds[i], shape.types[i]);
            if (!take)
                return std::nullopt;
            step.takes << *take;
            expressions << ExportReads::expressionOf(alias + QLatin1Char('.') + shape.written[i],
                                                     *take);
        }
        if (linesOf.size() == 3) {
            // Lines come a block of headers at a time.
            step.keys = S("SELECT h.") + linesOf[1] + S(" FROM ") + linesOf[0] + S(" h WHERE ") +
                        linesOf[2] + S(" ORDER BY h.") + linesOf[1];
            step.blockKey = S("h.") + linesOf[1];
            step.order = step.blockKey + S(", ") + key;
            step.perBlock = ChunkRows / 3;
        } else {
            step.keys = S("SELECT ") + key + S(" FROM ") + from + S(" WHERE ") + condition +
                        S(" ORDER BY ") + key;
            step.blockKey = key;
            step.order = key;
            step.perBlock = ChunkRows;
        }
        step.select = S("SELECT ") + expressions.join(S(", ")) + S(", ") + step.blockKey +
                      S(" FROM ") + from + S(" WHERE ") + condition;
        startStep(progress, 0, caption);
        const auto done = ExportReads::copyStep(dm.acnDB, dm.acnLocal, step, values, &why);
        finishStep(progress);
        return done;
    }

    // Walks `select` and writes into the file's table each row `fill` makes;
    // `fill` answers false to stop (with `why` said) and may leave the row
    // empty to skip it.
    bool writeRows(const QString& caption, const StepShape& shape, const QString& select,
                   const QVariantList& values, const QString& key, const QStringList& linesOf,
                   const std::function<bool(const DataQuery&, QVariantList&)>& fill) {
        startStep(progress, 0, caption);
        // The fastest filling hands each row straight to SQLite; the other
        // keeps the driver's multi-row inserts, the way the first must equal.
        std::optional<SqliteRowInserter> direct;
        if (directWrites) {
            direct.emplace(dm.acnLocal, shape.table, shape.written);
            if (!direct->isReady()) {
                why = direct->lastErrorText();
                finishStep(progress);
                return false;
            }
        }
        RowWriter writer(dm.acnLocal, shape.table, shape.written);
        QVariantList row;
        const bool ok = walkAny(
            dm.acnDB, select, values, key, linesOf,
            [&](const DataQuery& read) {
                row.clear();
                if (!fill(read, row))
                    return false;
                if (row.isEmpty())
                    return true;
                if (direct ? !direct->insert(row) : !writer.add(row)) {
                    why = direct ? direct->lastErrorText() : writer.error();
                    return false;
                }
                return true;
            },
            &why);
        finishStep(progress);
        if (ok && !writer.flush()) {
            why = writer.error();
            return false;
        }
        return ok;
    }

    // Copies the rows of `select` (source expressions in written order, then
    // the chunk key when `key` is given) into the file's table.
    bool copy(const QString& caption, const StepShape& shape, const QString& select,
              const QVariantList& values, const QString& key, int uniqueColumn = -1,
              const QStringList& linesOf = {}) {
        QSet<QString> seen;
        return writeRows(caption, shape, select, values, key, linesOf,
                         [&](const DataQuery& query, QVariantList& row) {
                             if (!convertRow(query, shape, row, &why))
                                 return false;
                             if (uniqueColumn >= 0) {
                                 const QString keyText = row[uniqueColumn].toString();
                                 if (seen.contains(keyText)) {
                                     row.clear();
                                     return true;
                                 }
                                 seen.insert(keyText);
                             }
                             stepRow(progress);
                             return true;
                         });
    }
};

Result makeFile(TdmPublic& dm, const QString& path, FileKind kind, const Progress& progress,
                const std::function<bool(FileMaker&)>& fill, const QVariantList& marker,
                Filling filling = Filling::Fastest) {
    QString error;
    if (!ExchangeFiles::ensureTemplate(kind, &error))
        return {false, error};
    const QString part = path + S(".part");
    QFile::remove(part);
    if (!QFile::copy(ExchangeFiles::templatePath(kind), part))
        return {false, S("未能创建 ") + part};
    // The shared local connection leaves any file it was open on first.
    dm.acnLocal.close();
    auto fail = [&](const QString& why) -> Result {
        dm.acnLocal.close();
        QFile::remove(part);
        QFile::remove(part + S("-wal"));
        QFile::remove(part + S("-shm"));
        return {false, why};
    };
    if (!dm.ConnectAccessFile(part))
        return fail(S("未能成功连接 ") + part);
    // The copy is new and thrown away on failure: its pages are written once,
    // not first to a write-ahead log; the log is back before it is put in place.
    QString ignored;
    RunStatement(dm.acnLocal, S("PRAGMA main.journal_mode = MEMORY"), {}, &ignored);
    // An SQLite set is read by the file's own connection (ATTACH works only
    // outside a transaction); when it cannot be attached, rows go through Qt.
    const QString setFile =
        dm.acnDB.backend() == Backend::SQLite ? dm.acnDB.params().database : QString();
    const bool setAttached =
        filling == Filling::Fastest && !setFile.isEmpty() && QFileInfo(setFile).isFile() &&
        addShapeFunction(dm.acnLocal) &&
        RunStatement(dm.acnLocal, S("ATTACH DATABASE ? AS ") + AttachedSet, {setFile}, &ignored);
    {
        TransactionGuard guard(dm.acnLocal);
        if (!guard.begun())
            return fail(dm.acnLocal.lastErrorText());
        FileMaker maker{dm,
                        progress,
                        {},
                        setAttached,
                        filling == Filling::Fastest && dm.acnDB.backend() == Backend::PostgreSQL,
                        filling == Filling::Fastest};
        if (!fill(maker))
            return fail(maker.why);
        QString why;
        // The file names the set that made it: an import replaces only what
        // came earlier from the same set.
        if (!DocumentOrigins::writeFileOrigin(dm.acnDB, dm.acnLocal, dm.BookNo,
                                              DocumentOrigins::setNameOf(dm.BookNo), &why))
            return fail(why);
        if (!RunStatement(dm.acnLocal,
                          S("INSERT INTO ") + ExchangeFiles::MarkerTable +
                              S(" (Kind, SchemaVersion, FromDate, ToDate) VALUES (?, ?, ?, ?)"),
                          QVariantList{ExchangeFiles::kindText(kind), ExchangeFiles::SchemaVersion}
                              << marker,
                          &why) ||
            !FileDigest::write(dm.acnLocal, kind, &why))
            return fail(why);
        if (!guard.commit())
            return fail(dm.acnLocal.lastErrorText());
    }
    if (!RunStatement(dm.acnLocal, S("PRAGMA main.journal_mode = WAL"), {}, &error))
        return fail(error);
    dm.acnLocal.close();
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(part).constData(),
                            QFile::encodeName(path).constData(), code);
    if (code)
        return fail(QString::fromLocal8Bit(code.message().c_str()));
    return {true, {}};
}

QString rangeCondition(const QString& column) {
    return column + S(" >= ? AND ") + column + S(" < ?");
}

} // namespace

Result MakeBusinessFile(TdmPublic& dm, const QString& path, QDate from, QDate to,
                        const Progress& progress, Filling filling) {
    if (to < from)
        std::swap(from, to);
    const QString fromText = from.toString(S("yyyy-MM-dd"));
    const QString untilText = DayBound::endText(to);
    return makeFile(
        dm, path, FileKind::Business, progress,
        [&](FileMaker& live) {
            auto done = [](bool ok) { return ok; };
            for (const auto& master : ExchangeSteps::businessMasters()) {
                const StepShape shape = shapeOf(master.table, master.columns);
                if (!live.copy(master.caption, shape,
                               S("SELECT ") + shape.written.join(S(", ")) + S(" FROM ") +
                                   master.table + S(" WHERE 1 = 1"),
                               {}, QString(), 0))
                    return done(false);
            }
            const QVariantList range{fromText, untilText};
            for (const auto& kind : ExchangeSteps::documentKinds()) {
                // The set's own documents: those it imported belong to the
                // sets that made them, which send them themselves.
                const QString inRange =
                    rangeCondition(S("h.") + kind.dateColumn) + S(" AND h.ExchOrigin = 0");
                const QStringList linesOf{kind.header, kind.idColumn, inRange};
                if (!live.copyStep(kind.headerCaption, shapeOf(kind.header, kind.headerColumns),
                                   S("h"), S("{set}") + kind.header + S(" h"), inRange, range,
                                   S("h.") + kind.idColumn))
                    return done(false);
                const QString subLink = S("h.") + kind.idColumn + S(" = s.") + kind.subLink;
                if (!kind.subTable.isEmpty() &&
                    !live.copyStep(kind.linesCaption, shapeOf(kind.subTable, kind.subColumns),
                                   S("s"),
                                   S("{set}") + kind.subTable + S(" s JOIN {set}") + kind.header +
                                       S(" h ON ") + subLink,
                                   inRange, range, S("s.ID"), linesOf,
                                   S("{set}") + kind.subTable + S(" s WHERE ") + subLink))
                    return done(false);
                if (!kind.stockKinds.isEmpty() &&
                    !live.copyStep(
                        S(" 正在进行—复制") + kind.title + S("库存明细记录"),
                        shapeOf(S("TabStoreDuct"), ExchangeSteps::stockColumns()), S("d"),
                        S("{set}TabStoreDuct d JOIN {set}") + kind.header +
                            S(" h ON h.WholeNo = d.WholeNo"),
                        stockCondition(kind) + S(" AND ") + inRange, range, S("d.ID"), linesOf,
                        S("{set}TabStoreDuct d WHERE h.WholeNo = d.WholeNo AND ") +
                            stockCondition(kind)))
                    return done(false);
            }
            return done(true);
        },
        {fromText, to.toString(S("yyyy-MM-dd"))}, filling);
}

Result MakeBaseFile(TdmPublic& dm, const QString& path, const Progress& progress) {
    return makeFile(dm, path, FileKind::Base, progress,
                    [&](FileMaker& live) {
                        for (const auto& table : ExchangeSteps::baseTables()) {
                            const StepShape shape = shapeOf(table.table, table.columns);
                            if (!live.copy(table.caption, shape,
                                           S("SELECT ") + shape.written.join(S(", ")) +
                                               S(" FROM ") + table.table + S(" WHERE 1 = 1"),
                                           {}, QString(), table.firstRowPerKey ? 0 : -1))
                                return false;
                        }
                        return true;
                    },
                    {QString(), QString()});
}

} // namespace CopyEngine
