#pragma once

#include "core/ledger/StockKinds.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSchema.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/FileDigest.h"
#include "support/TestRows.h"

#include <QFile>
#include <QStringList>
#include <cstring>

// The documents both exchange tests start from: a goods receipt, a sale
// drawing on its batch, a sales return of that sale, a stock count with a
// gain (all on 2024-03-10) and a sale of 2024-03-01 outside the range the
// tests export.
namespace ExchangeFixture {

using TestRows::S;

inline const QDate Day = QDate(2024, 3, 10);

inline QString stockLine(TdmPublic& dm, const QString& pid, int winFlag, const QString& wholeNo,
                         const QString& billNo, double quantity, const QString& date,
                         const QString& batch = S("-1"), const QString& prior = S("-1")) {
    StoreDuctRecord line;
    line.EditState = LineState::New;
    line.Pid = pid;
    line.PlaceId = S("1");
    line.Ductid = S("501");
    line.CUnit = S("个");
    line.RecDate = date;
    line.Snumber = quantity;
    line.Uprice = Money::fromInt(5);
    line.TotMoney = Money::fromDouble(5 * quantity);
    line.WinFlag = QString::number(winFlag);
    line.WholeNo = wholeNo;
    line.BillNO = billNo;
    line.batrefID = batch;
    line.PriorSubID = prior;
    line.Remark = StockKindText(winFlag, quantity);
    if (!InsertStoreDuct(dm, line))
        return {};
    return TestRows::scalar(dm, S("SELECT MAX(ID) FROM TabStoreDuct")).toString();
}

struct Lines {
    QString receipt, sale, back, count, early;
};

inline bool fill(TdmPublic& dm, Lines& lines) {
    auto run = [&](const char* statement, const QVariantList& values = {}) {
        return dm.ExecSql(QString::fromUtf8(statement), values);
    };
    bool ok =
        run("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit, SellPrice) "
            "VALUES (501, 'P501', '螺丝', '1', '个', 7), (502, 'P502', '螺母', '1', '个', 3)");
    ok = ok && run("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PlaceID, WholeNo, "
                   "AuditFlag, WinFlag, PayNum) VALUES (1001, 'JH-1', '2024-03-10 00:00:00', 1, 1, "
                   "1001, 1, 0, 50)");
    ok = ok && run("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PlaceID, WholeNo, "
                   "AuditFlag, RecNum, Remark) VALUES (1002, 'XS-1', '2024-03-10 00:00:00', 2, 1, "
                   "1002, 1, 15, '新')");
    ok = ok && run("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, ClientID, "
                   "PlaceID, WholeNo, AuditFlag, RecNum) VALUES (1003, 'XT-1', "
                   "'2024-03-10 00:00:00', 2, 1, 1003, 1, 5)");
    ok = ok && run("INSERT INTO tabCheck (ID, ChkNo, ChkDate, PlaceID, WholeNo, AuditFlag) VALUES "
                   "(1004, 'PD-1', '2024-03-10 00:00:00', 1, 1004, 1)");
    ok =
        ok && run("INSERT INTO TabSubCheck (CheckID, ProductID, CUnit, CStoreNumber, "
                  "CNewStoreNumber, WinOrNot, WholeNo) VALUES (1004, 501, '个', 8, 10, 2, '1004'), "
                  "(1004, 502, '个', 0, 0, 0, '1004')");
    ok = ok && run("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PlaceID, WholeNo, "
                   "AuditFlag, RecNum) VALUES (1005, 'XS-2', '2024-03-01 00:00:00', 2, 1, 1005, 1, "
                   "5)");
    if (!ok)
        return false;
    lines.receipt = stockLine(dm, S("1001"), 0, S("1001"), S("JH-1"), 10, S("2024-03-10"));
    lines.sale =
        stockLine(dm, S("1002"), 1, S("1002"), S("XS-1"), -3, S("2024-03-10"), lines.receipt);
    lines.back = stockLine(dm, S("1003"), 3, S("1003"), S("XT-1"), 1, S("2024-03-10"),
                           lines.receipt, lines.sale);
    lines.count = stockLine(dm, S("1004"), 5, S("1004"), S("PD-1"), 2, S("2024-03-10"));
    lines.early =
        stockLine(dm, S("1005"), 1, S("1005"), S("XS-2"), -1, S("2024-03-01"), lines.receipt);
    return !lines.early.isEmpty() && RecalcBatchRefNums(dm) &&
           run("UPDATE tabAuthor SET AuthorNum = 10 WHERE ID = 0");
}

// A fresh SQLite account set at `path`, seeded as a new set is, opened on
// `set`: another branch's set, whatever the backend under test.
inline QString openSqliteSet(TdmPublic& set, const QString& path) {
    ConnectionParams params;
    params.backend = Backend::SQLite;
    params.database = path;
    QString error;
    if (!AccountSetSchema::createDatabase(params, &error))
        return error;
    set.ConnStr = params.toConnStr();
    return set.ConnectMain(set.ConnStr) ? QString() : S("cannot open ") + path;
}

// The rows of each list that the other lacks, marked by the list's label.
inline QStringList differing(const QStringList& first, const QStringList& second,
                             const QString& firstLabel = S("- "),
                             const QString& secondLabel = S("+ ")) {
    QStringList out;
    for (const QString& row : first)
        if (!second.contains(row))
            out << firstLabel + row;
    for (const QString& row : second)
        if (!first.contains(row))
            out << secondLabel + row;
    return out;
}

// Every row of the tables, as text, so a refused import can be shown to change nothing.
inline QStringList snapshot(DbConnection& connection, const QStringList& tables) {
    QStringList rows;
    DataQuery query(connection);
    for (const QString& table : tables) {
        if (!query.run(S("SELECT * FROM ") + table + S(" ORDER BY 1, 2"), {}, 1)) {
            rows << table + S(": <failed>");
            continue;
        }
        for (; !query.eof(); query.next()) {
            QStringList values;
            for (int i = 0; i < query.fieldCount(); ++i)
                values << query.text(i);
            rows << table + S(": ") + values.join(S("|"));
        }
    }
    return rows;
}

inline const QStringList BusinessTables{
    S("tabSales"),      S("tabSaleSub"), S("tabComeIn"),   S("tabSaleBack"),  S("tabSaleBackSub"),
    S("tabComeInBack"), S("tabCheck"),   S("TabSubCheck"), S("TabStoreDuct"), S("tabStorage"),
    S("tabProduct"),    S("tabClient"),  S("tabPlace"),    S("tabMan")};

// Runs statements on an exchange file with a connection of its own. The
// file's digest follows them (when the file has one and it can be made), as
// if the program had made the file so; `sealed` false leaves it as it was,
// as damage on the way would.
inline bool onFile(const QString& path, const QStringList& statements, bool sealed = true) {
    DbConnection file(S("exchange_fixture_file"));
    ConnectionParams params;
    params.backend = Backend::SQLite;
    params.database = path;
    if (!file.open(params))
        return false;
    DataQuery query(file);
    for (const QString& statement : statements)
        if (!query.run(statement, {}, 0)) {
            qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastErrorText()));
            return false;
        }
    if (!sealed ||
        !query.run(S("SELECT (SELECT Kind FROM ExchangeInfo LIMIT 1) WHERE EXISTS (SELECT 1 "
                     "FROM sqlite_master WHERE name = ?)"),
                   {FileDigest::Table}, 1))
        return true;
    if (query.eof())
        return true;
    // A marker changed on purpose may say no kind: the tables tell it then.
    const QString marked = query.text(0);
    const bool base = marked == ExchangeFiles::kindText(ExchangeFiles::FileKind::Base) ||
                      (marked != ExchangeFiles::kindText(ExchangeFiles::FileKind::Business) &&
                       !ExchangeFiles::fileColumns(file, S("tabPrdtType")).isEmpty());
    const auto kind = base ? ExchangeFiles::FileKind::Base : ExchangeFiles::FileKind::Business;
    QString unsealed; // a file the digest cannot read keeps its old one
    FileDigest::write(file, kind, &unsealed);
    return true;
}

// Changes one byte of the 8 that store `value` (a decimal, stored as a
// double) in the exchange file, as a damaged copy of it would hold; false
// when the value is not found once.
inline bool damageStoredValue(const QString& path, double value) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // SQLite keeps a double's eight bytes most significant first.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray stored(8, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        stored[i] = char((bits >> (56 - 8 * i)) & 0xff);
    const qsizetype at = bytes.indexOf(stored);
    if (at < 0 || bytes.indexOf(stored, at + 1) >= 0)
        return false;
    bytes[at + 1] = char(bytes[at + 1] ^ 0x10);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

inline QStringList fileColumn(const QString& path, const QString& statement) {
    DbConnection file(S("exchange_fixture_read"));
    ConnectionParams params;
    params.backend = Backend::SQLite;
    params.database = path;
    QStringList out;
    if (!file.open(params))
        return {S("<not opened>")};
    DataQuery query(file);
    if (!query.run(statement, {}, 1))
        return {S("<failed>")};
    for (; !query.eof(); query.next())
        out << query.text(0);
    return out;
}

// Empties the documents, their stock lines and the set's exchange records.
inline bool clearDocuments(TdmPublic& dm) {
    return TestRows::clearTables(
        dm, {"TabStoreDuct", "tabStorage", "tabSales", "tabSaleSub", "tabComeIn", "tabComeInBack",
             "tabSaleBack", "tabSaleBackSub", "tabCheck", "TabSubCheck", "tabProduct", "tabReceive",
             "tabReceiveSub", "tabPay", "tabPaySub", "tabExchangeDoc", "tabExchangeLine"});
}

// Marks a file as made by another set, as a branch's file reaches this one.
inline bool asBranch(const QString& path, const QString& identity = S("branch-a")) {
    return onFile(path, {S("UPDATE ExchangeOrigin SET Identity = '") + identity + S("'")});
}

// The serial here of the imported copy of a branch's document.
inline QString importedSerial(TdmPublic& dm, const QString& table, const QString& numberColumn,
                              const QString& number) {
    return TestRows::column(dm,
                            S("SELECT WholeNo FROM ") + table + S(" WHERE ") + numberColumn +
                                S(" = ? AND ExchOrigin <> 0"),
                            {number})
        .value(0);
}

} // namespace ExchangeFixture
