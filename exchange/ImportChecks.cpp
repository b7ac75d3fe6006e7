#include "exchange/ImportChecks.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/ImportLines.h"

#include <QHash>

using ExchangeFiles::FileKind;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

std::optional<bool> tablePresent(TdmPublic& dm, const QString& table, const QStringList& columns,
                                 QString* why) {
    const QStringList inFile = ExchangeFiles::fileColumns(dm.acnLocal, table);
    if (inFile.isEmpty())
        return false;
    for (const QString& column : columns)
        if (!inFile.contains(column.toLower())) {
            *why = S("文件的表 ") + table + S(" 缺少列 ") + column;
            return std::nullopt;
        }
    return true;
}

QString CheckFile(TdmPublic& dm, FileKind kind) {
    DataQuery query(dm.acnLocal);
    if (!query.run(S("PRAGMA quick_check"), {}, 1) || query.eof() ||
        query.text(0) != QLatin1String("ok"))
        return S("文件已损坏或不是交换文件");
    if (!query.run(S("SELECT Kind, SchemaVersion FROM ") + ExchangeFiles::MarkerTable, {}, 1) ||
        query.eof())
        return S("文件不是交换文件");
    if (query.text(0) != ExchangeFiles::kindText(kind))
        return kind == FileKind::Business ? S("文件不是业务数据文件") : S("文件不是基础资料文件");
    if (query.integer(1) > ExchangeFiles::SchemaVersion)
        return S("文件来自较新的版本");
    return {};
}

Result readBusinessFile(TdmPublic& dm, BusinessFileRead& read) {
    const auto& kinds = ExchangeSteps::documentKinds();
    const StepShape stockShape = shapeOf(S("TabStoreDuct"), ExchangeSteps::stockColumns());
    const QStringList stockNames = stockShape.written;
    QString why;
    QList<KindInFile>& found = read.found;
    found = QList<KindInFile>(kinds.size());
    QVariantList row;
    qint64& largestSerial = read.largestSerial;
    qint64& largestCheck = read.largestCheck;
    const auto stockPresent = tablePresent(dm, S("TabStoreDuct"), stockNames, &why);
    if (!stockPresent)
        return {false, why};
    // The stock lines of each kind that has them are checked in the
    // background while the headers are read here.
    QList<int>& stockStep = read.stockStep;
    stockStep = QList<int>(kinds.size(), -1);
    std::optional<BackgroundPlainCheck>& stockCheck = read.stockCheck;
    if (*stockPresent) {
        QList<BackgroundPlainCheck::Step> steps;
        for (int k = 0; k < kinds.size(); ++k) {
            if (kinds[k].stockKinds.isEmpty())
                continue;
            stockStep[k] = int(steps.size());
            steps << BackgroundPlainCheck::Step{fileLinesOf(kinds[k], false),
                                                plainColumnsOf(S("d"), stockShape)};
        }
        stockCheck.emplace(dm.acnLocal.params().database, steps);
    }
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        KindInFile& in = found[k];
        const StepShape header = shapeOf(kind.header, kind.headerColumns);
        const auto present = tablePresent(dm, kind.header, header.written, &why);
        if (!present)
            return {false, why};
        in.header = *present;
        if (!in.header)
            continue;
        const int numberAt = indexOf(kind.headerColumns, kind.numberColumn);
        const int wholeAt = indexOf(kind.headerColumns, S("WholeNo"));
        const int flagAt = indexOf(kind.headerColumns, S("WinFlag"));
        auto noteHeader = [&](qint64 id, const QString& number, qint64 serial, int flag) {
            in.ids << id;
            in.numbers << number;
            in.wholeNos << serial;
            in.winFlags << flag;
            largestSerial = std::max({largestSerial, id, serial});
            if (kind.header == QLatin1String("tabCheck"))
                largestCheck = std::max(largestCheck, id);
        };
        const auto headerColumns = plainColumnsOf(S("h"), header);
        const QString headerFrom = kind.header + S(" h WHERE 1 = 1");
        const auto headerPlain =
            PlainColumns::allPlain(dm.acnLocal, headerFrom, headerColumns, &why);
        if (!headerPlain)
            return {false, why};
        in.headerPlain = *headerPlain;
        // A plain table is read for its keys alone; any other value by value.
        if (in.headerPlain) {
            DataQuery keys(dm.acnLocal);
            if (!keys.run(S("SELECT ") + PlainColumns::value(headerColumns[0]) + S(", ") +
                              PlainColumns::value(headerColumns[numberAt]) + S(", ") +
                              PlainColumns::value(headerColumns[wholeAt]) + S(", ") +
                              (flagAt >= 0 ? PlainColumns::value(headerColumns[flagAt]) : S("0")) +
                              S(" FROM ") + headerFrom + S(" ORDER BY h.") + kind.idColumn,
                          {}, 1))
                return {false, keys.lastErrorText()};
            for (; !keys.eof(); keys.next())
                noteHeader(keys.int64(0), keys.text(1), keys.int64(2), keys.integer(3));
        } else if (!walk(
                       dm.acnLocal,
                       S("SELECT ") + prefixed(S("h"), header.written) + S(", h.") + kind.idColumn +
                           S(" FROM ") + headerFrom,
                       {}, S("h.") + kind.idColumn,
                       [&](const DataQuery& query) {
                           if (!convertRow(query, header, row, &why))
                               return false;
                           noteHeader(row[0].toLongLong(), row[numberAt].toString(),
                                      row[wholeAt].toLongLong(),
                                      flagAt >= 0 ? row[flagAt].toInt() : 0);
                           return true;
                       },
                       &why))
            return {false, why};
        if (!kind.subTable.isEmpty()) {
            const StepShape sub = shapeOf(kind.subTable, kind.subColumns);
            const auto subPresent = tablePresent(dm, kind.subTable, sub.written, &why);
            if (!subPresent)
                return {false, why};
            in.sub = *subPresent;
            const QString subFrom = kind.subTable + S(" s JOIN ") + kind.header + S(" h ON h.") +
                                    kind.idColumn + S(" = s.") + kind.subLink + S(" WHERE 1 = 1");
            if (in.sub) {
                const auto subPlain =
                    PlainColumns::allPlain(dm.acnLocal, subFrom, plainColumnsOf(S("s"), sub), &why);
                if (!subPlain)
                    return {false, why};
                in.subPlain = *subPlain;
            }
            if (in.sub && !in.subPlain &&
                !walkAny(
                    dm.acnLocal,
                    S("SELECT ") + prefixed(S("s"), sub.written) + S(", s.ID FROM ") + subFrom, {},
                    S("s.ID"), {kind.header, kind.idColumn, S("1 = 1")},
                    [&](const DataQuery& query) { return convertRow(query, sub, row, &why); },
                    &why))
                return {false, why};
        }
    }
    return {true, {}};
}

Result checkAgainstLocal(TdmPublic& dm, BusinessFileRead& read) {
    const auto& kinds = ExchangeSteps::documentKinds();
    const QList<KindInFile>& found = read.found;
    QStringList clashes;
    QHash<qint64, QString> fileSerials;              // serial -> document
    QHash<qint64, std::pair<int, int>> serialPlaces; // serial -> kind, position
    QList<qint64>& localSerialsToDrop = read.localSerialsToDrop;
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        const KindInFile& in = found[k];
        if (!in.header)
            continue;
        QHash<qint64, std::pair<QString, qint64>> localById;
        QHash<QString, qint64> localByNumber;
        QHash<qint64, qint64> localBySerial;
        DataQuery local(dm.acnDB);
        if (!local.run(S("SELECT ") + kind.idColumn + S(", ") + kind.numberColumn +
                           S(", WholeNo FROM ") + kind.header,
                       {}, 1))
            return {false, local.lastErrorText()};
        for (; !local.eof(); local.next()) {
            localById.insert(local.int64(0), {local.text(1), local.int64(2)});
            localByNumber.insert(local.text(1).toLower(), local.int64(0));
            localBySerial.insert(local.int64(2), local.int64(0));
        }
        for (int i = 0; i < in.ids.size(); ++i) {
            const qint64 id = in.ids[i];
            const QString label = kind.title + S(" ") + in.numbers[i];
            if (const auto it = localById.constFind(id); it != localById.cend()) {
                if (it->first.compare(in.numbers[i], Qt::CaseInsensitive) != 0)
                    clashes << label + S("：本地同一ID的单据编号为 ") + it->first;
                else if (it->second != in.wholeNos[i])
                    localSerialsToDrop << it->second;
            }
            if (const auto it = localByNumber.constFind(in.numbers[i].toLower());
                it != localByNumber.cend() && *it != id)
                clashes << label + S("：本地已有同一编号的其他单据");
            if (const auto it = localBySerial.constFind(in.wholeNos[i]);
                it != localBySerial.cend() && *it != id)
                clashes << label + S("：单据序号 ") + QString::number(in.wholeNos[i]) +
                               S(" 是本地其他单据的");
            if (fileSerials.contains(in.wholeNos[i]))
                clashes << label + S("：单据序号 ") + QString::number(in.wholeNos[i]) +
                               S(" 在文件中重复");
            fileSerials.insert(in.wholeNos[i], label);
            serialPlaces.insert(in.wholeNos[i], {k, i});
        }
    }
    // Stock lines of the file's serials that belong to another document here.
    {
        DataQuery lines(dm.acnDB);
        if (!lines.run(S("SELECT DISTINCT WholeNo, PID, WinFlag FROM TabStoreDuct WHERE WholeNo "
                         "IN (SELECT WholeNo FROM ") +
                           FileDocumentsTable + S(")"),
                       {}, 1))
            return {false, lines.lastErrorText()};
        for (; !lines.eof(); lines.next()) {
            const auto [k, i] = serialPlaces.value(lines.int64(0), {-1, -1});
            if (k < 0)
                continue;
            const auto& kind = kinds[k];
            const KindInFile& in = found[k];
            const int flag = lines.integer(2);
            bool own = lines.int64(1) == in.ids[i];
            if (kind.stockKinds.isEmpty())
                own = false;
            else if (kind.stockKinds.startsWith(S("h.")))
                own = own && flag == in.winFlags[i];
            else
                own = own && kind.stockKinds.split(S(", ")).contains(QString::number(flag));
            if (!own)
                clashes << kind.title + S(" ") + in.numbers[i] + S("：单据序号 ") +
                               QString::number(in.wholeNos[i]) + S(" 是本地其他单据的");
        }
    }
    if (!clashes.isEmpty()) {
        clashes.removeDuplicates();
        const qsizetype shown = std::min<qsizetype>(clashes.size(), 20);
        QString text = S("以下单据与本地单据冲突：\n") + clashes.mid(0, shown).join(S("\n"));
        if (clashes.size() > shown)
            text += S("\n……共 ") + QString::number(clashes.size()) + S(" 项");
        return {false, text};
    }
    return {true, {}};
}

Result readStockLines(TdmPublic& dm, BusinessFileRead& read) {
    const auto& kinds = ExchangeSteps::documentKinds();
    const StepShape stockShape = shapeOf(S("TabStoreDuct"), ExchangeSteps::stockColumns());
    const QStringList stockNames = stockShape.written;
    const int stockId = 0;
    QString why;
    QVariantList row;
    QList<KindInFile>& found = read.found;
    qint64& stockLines = read.stockLines;
    const QList<int>& stockStep = read.stockStep;
    std::optional<BackgroundPlainCheck>& stockCheck = read.stockCheck;
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        KindInFile& in = found[k];
        in.stock = in.header && stockStep[k] >= 0;
        if (!in.stock)
            continue;
        const auto& outcome = stockCheck->outcomes()[stockStep[k]];
        if (!outcome.plain)
            return {false, outcome.why};
        in.stockPlain = *outcome.plain;
        if (in.stockPlain) {
            in.stockLines = int(outcome.rows);
        } else if (!walkAny(
                       dm.acnLocal,
                       S("SELECT ") + prefixed(S("d"), stockNames) + S(", d.ID FROM ") +
                           fileLinesOf(kind, false),
                       {}, S("d.ID"), {kind.header, kind.idColumn, S("1 = 1")},
                       [&](const DataQuery& query) {
                           if (!convertRow(query, stockShape, row, &why))
                               return false;
                           in.lineIds << row[stockId].toLongLong();
                           return true;
                       },
                       &why)) {
            return {false, why};
        } else {
            in.stockLines = int(in.lineIds.size());
        }
        stockLines += in.stockLines;
    }
    // A file of plain values is copied by SQL: into an SQLite set attached to
    // the set's connection (outside a transaction, as SQLite asks), into
    // PostgreSQL by COPY. Any other goes value by value, its lines linked by
    // their old IDs.
    bool& plain = read.plain;
    for (const KindInFile& in : found)
        if ((in.header && !in.headerPlain) || (in.sub && !in.subPlain) ||
            (in.stock && !in.stockPlain))
            plain = false;
    QList<qint64>& oldStockIds = read.oldStockIds;
    for (int k = 0; k < kinds.size() && !plain; ++k) {
        KindInFile& in = found[k];
        if (!in.stock)
            continue;
        if (in.stockPlain) {
            DataQuery lineIds(dm.acnLocal);
            if (!lineIds.run(S("SELECT d.ID FROM ") + fileLinesOf(kinds[k], false) +
                                 S(" ORDER BY h.") + kinds[k].idColumn + S(", d.ID"),
                             {}, 1))
                return {false, lineIds.lastErrorText()};
            for (; !lineIds.eof(); lineIds.next())
                in.lineIds << lineIds.int64(0);
        }
        oldStockIds << in.lineIds;
    }
    return {true, {}};
}

} // namespace CopyEngine
