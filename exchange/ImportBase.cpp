#include "exchange/CopyEngine.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/CopySteps.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportCounters.h"
#include "exchange/ImportFileChecks.h"
#include "exchange/MasterReferences.h"
#include "exchange/RowWriter.h"
#include "exchange/RunStatement.h"

#include <QHash>
#include <QSet>
#include <optional>

using ExchangeFiles::FileKind;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The rows of `table` that the set's documents name and the file would take
// away or give another number ("商品 P501（ID 501）"); nullopt when the set
// cannot be read. A row named by its key must come back under that key with
// its number; a row named by its number (a bill of materials' product) must
// come back with that number, under whatever key.
std::optional<QStringList>
rowsTakenAway(DbConnection& set, const MasterReferences::MasterTable& named,
              const QList<QString>& replaced, const QList<QVariantList>& fileRows,
              const QList<ExchangeSteps::Column>& columns, QString* why) {
    using MasterReferences::Holds;
    const int numberAt = named.number.isEmpty() ? 0 : indexOf(columns, named.number);
    QHash<QString, QString> inFile; // key (lower case) -> number
    QSet<QString> numbersInFile;    // lower case
    for (const QVariantList& row : fileRows) {
        const QString key = row[0].toString().trimmed().toLower();
        if (!inFile.contains(key))
            inFile.insert(key, row[numberAt].toString().trimmed());
        numbersInFile.insert(row[numberAt].toString().trimmed().toLower());
    }
    const QString& key = named.key;
    const QString number = named.number.isEmpty() ? key : named.number;
    QStringList lost;
    QSet<QString> said; // keys (lower case) already listed
    for (const Holds holds : {Holds::Key, Holds::Number}) {
        if (holds == Holds::Number && named.number.isEmpty())
            break;
        const QString where =
            holds == Holds::Key ? S("CAST(") + key + S(" AS VARCHAR(50))") : number;
        DataQuery query(set);
        if (!query.run(S("SELECT ") + key + S(", ") + number + S(" FROM ") + named.table +
                           S(" WHERE ") + where + S(" IN (") +
                           MasterReferences::namedValues(named.master, holds, replaced) + S(")"),
                       {}, 1)) {
            *why = query.lastErrorText();
            return std::nullopt;
        }
        for (; !query.eof(); query.next()) {
            const QString rowKey = query.text(0).trimmed().toLower();
            const auto it = inFile.constFind(rowKey);
            const bool kept = holds == Holds::Key
                                  ? it != inFile.cend() && it->compare(query.text(1).trimmed(),
                                                                       Qt::CaseInsensitive) == 0
                                  : numbersInFile.contains(query.text(1).trimmed().toLower());
            if (kept || said.contains(rowKey))
                continue;
            said.insert(rowKey);
            lost << named.title + S(" ") + query.text(1) + S("（ID ") + query.text(0) +
                        (it == inFile.cend() ? S("，文件中没有）")
                                             : QString(S("，文件中编号为 ") + *it + S("）")));
        }
    }
    return lost;
}

// A base table as read from the file.
struct LoadedTable {
    bool present = false;
    qint64 largest = 0; // the file's largest key, for the table's counter
    QList<QVariantList> rows;
};

// The keys of a master the set holds once the file is in: the file's when it
// carries the master's table, else the set's own. `inFile` is set to which.
std::optional<QSet<qint64>> keysAfterImport(DbConnection& set,
                                            const MasterReferences::MasterTable& master,
                                            const QList<ExchangeSteps::BaseTable>& tables,
                                            const QList<LoadedTable>& loaded, bool* inFile,
                                            QString* why) {
    QSet<qint64> keys;
    for (int t = 0; t < tables.size(); ++t)
        if (loaded[t].present && tables[t].table.compare(master.table, Qt::CaseInsensitive) == 0) {
            *inFile = true;
            for (const QVariantList& row : loaded[t].rows)
                keys.insert(row[0].toLongLong());
            return keys;
        }
    *inFile = false;
    DataQuery query(set);
    if (!query.run(S("SELECT ") + master.key + S(" FROM ") + master.table, {}, 1)) {
        *why = query.lastErrorText();
        return std::nullopt;
    }
    for (; !query.eof(); query.next())
        keys.insert(query.int64(0));
    return keys;
}

// The file's price rules that name a product or client the set would not
// hold once the file is in ("价格资料 ID 7：商品 ID 8801，文件中没有"); nullopt
// when the set cannot be read. A rule of a kind without a product or client
// keeps -1 (or 0, or nothing) there, which names nothing.
std::optional<QStringList> rulesNamingWhatIsMissing(DbConnection& set,
                                                    const QList<ExchangeSteps::BaseTable>& tables,
                                                    const QList<LoadedTable>& loaded,
                                                    QString* why) {
    QStringList missing;
    for (int r = 0; r < tables.size(); ++r) {
        if (!loaded[r].present ||
            tables[r].table.compare(QLatin1String("tabReBate"), Qt::CaseInsensitive) != 0)
            continue;
        using MasterReferences::Master;
        const std::pair<const char*, Master> named[] = {{"ProductID", Master::Product},
                                                        {"ClientID", Master::Client}};
        for (const auto& [column, master] : named) {
            const int at = indexOf(tables[r].columns, S(column));
            const MasterReferences::MasterTable& table = MasterReferences::masterOf(master);
            bool inFile = false;
            const auto keys = keysAfterImport(set, table, tables, loaded, &inFile, why);
            if (!keys)
                return std::nullopt;
            for (const QVariantList& rule : loaded[r].rows) {
                bool number = false;
                const qint64 key = rule[at].toLongLong(&number);
                if (!number || key <= 0 || keys->contains(key))
                    continue;
                missing << S("价格资料 ID ") + rule[0].toString() + S("：") + table.title +
                               S(" ID ") + QString::number(key) +
                               (inFile ? S("，文件中没有") : S("，本账套中没有"));
            }
        }
    }
    return missing;
}

// A refusal listing at most 20 of the rows it names.
QString listed(const QString& heading, const QStringList& rows) {
    const qsizetype shown = std::min<qsizetype>(rows.size(), 20);
    QString text = heading + S("\n") + rows.mid(0, shown).join(S("\n"));
    if (rows.size() > shown)
        text += S("\n……共 ") + QString::number(rows.size()) + S(" 项");
    return text;
}

} // namespace

Result ImportBaseFile(TdmPublic& dm, const Progress& progress) {
    if (const QString bad = CheckFile(dm, FileKind::Base); !bad.isEmpty())
        return {false, bad};
    if (const QString refused = ImportFileChecks::baseFile(dm.acnLocal); !refused.isEmpty())
        return {false, refused};
    QString why;
    const auto& tables = ExchangeSteps::baseTables();
    QList<LoadedTable> loaded(tables.size());
    for (int t = 0; t < tables.size(); ++t) {
        const auto& table = tables[t];
        const StepShape shape = shapeOf(table.table, table.columns);
        const auto present = tablePresent(dm, table.table, shape.written, &why);
        if (!present)
            return {false, why};
        loaded[t].present = *present;
        if (!*present)
            continue;
        QSet<QString> seen;
        QVariantList row;
        qint64 largest = 0;
        if (!walk(
                dm.acnLocal,
                S("SELECT ") + shape.written.join(S(", ")) + S(" FROM ") + table.table +
                    S(" WHERE 1 = 1 ORDER BY rowid"),
                {}, QString(),
                [&](const DataQuery& query) {
                    if (!convertRow(query, shape, row, &why))
                        return false;
                    if (table.firstRowPerKey) {
                        const QString key = row[0].toString().toLower();
                        if (seen.contains(key))
                            return true;
                        seen.insert(key);
                    }
                    largest = std::max(largest, row[0].toLongLong());
                    loaded[t].rows << row;
                    return true;
                },
                &why))
            return {false, why};
        loaded[t].largest = largest;
    }
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return {false, dm.acnDB.lastErrorText()};
    // Base data replaces this set's, but never takes away, or points elsewhere,
    // what the set's documents and the masters it keeps name: such a row must
    // come back with its number. The tables the file replaces name nothing
    // that stays.
    QList<QString> replaced;
    for (int t = 0; t < tables.size(); ++t)
        if (loaded[t].present)
            replaced << tables[t].table.toLower();
    QStringList lost;
    for (int t = 0; t < tables.size(); ++t) {
        const MasterReferences::MasterTable* named = MasterReferences::masterOf(tables[t].table);
        if (!loaded[t].present || !named)
            continue;
        const auto rows =
            rowsTakenAway(dm.acnDB, *named, replaced, loaded[t].rows, tables[t].columns, &why);
        if (!rows)
            return {false, why};
        lost << *rows;
    }
    if (!lost.isEmpty())
        return {false,
                listed(S("本账套的单据用到以下资料，文件中没有或编号不同，不能导入："), lost)};
    // The file's own price rules are whole too: what they name comes with the
    // file or, when the file does not carry that table, stays in the set.
    const auto unnamed = rulesNamingWhatIsMissing(dm.acnDB, tables, loaded, &why);
    if (!unnamed)
        return {false, why};
    if (!unnamed->isEmpty())
        return {false, listed(S("文件中的价格资料用到了没有的资料，不能导入："), *unnamed)};
    // The counters past the file's keys, inside the transaction: a refused
    // import leaves them as they were.
    for (int t = 0; t < tables.size(); ++t)
        if (loaded[t].present && tables[t].counter >= 0 &&
            !raiseCounter(dm, tables[t].counter, loaded[t].largest, &why))
            return {false, why};
    for (int t = 0; t < tables.size(); ++t) {
        if (!loaded[t].present)
            continue;
        const auto& table = tables[t];
        const StepShape shape = shapeOf(table.table, table.columns);
        if (!RunStatement(dm.acnDB, S("DELETE FROM ") + table.table, {}, &why))
            return {false, why};
        startStep(progress, int(loaded[t].rows.size()), table.caption);
        RowWriter writer(dm.acnDB, table.table, shape.written);
        for (const QVariantList& row : loaded[t].rows) {
            stepRow(progress);
            if (!writer.add(row)) {
                finishStep(progress);
                return {false, writer.error()};
            }
        }
        finishStep(progress);
        if (!writer.flush())
            return {false, writer.error()};
    }
    if (!guard.commit())
        return {false, dm.acnDB.lastErrorText()};
    return {true, {}};
}

} // namespace CopyEngine
