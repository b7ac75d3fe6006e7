/*
 * Gives the sales tests sales orders written directly into the order tables, plus small readers of
 * what a save did to them. resetOrders empties the order, quote and purchase-order tables and
 * resets three TabAuthor rows. addOrder then writes one open order with its lines and answers its
 * OrderID. orderLineIds turns that ID into line IDs, fetchOf reads a line's FetchNum and finFlagOf
 * reads an order's FinFlag by number. shownBy copies what a transport record editor displays into
 * a TransportShown.
 */
#pragma once

#include "core/documents/SettlementLinks.h"
#include "sales/SaleBillFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QStringList>

// Sales orders as the tests need them, written straight into the tables,
// and the stand-ins for the settlement windows other folders build.
namespace OrderFixture {

using namespace SaleBillFixture;

inline void resetOrders(TdmPublic& dm) {
    for (const char* table : {"TabOutOrder", "TabOutOrderSub", "tabQuote", "tabQuoteSub",
                              "TabInOrder", "TabInOrderSub"})
        dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    // Each row is deleted before it is inserted, so the insert cannot clash with a row an earlier
    // test left behind.
    for (int row : {1, 5, 29}) {
        dm.ExecSql(QStringLiteral("DELETE FROM TabAuthor WHERE ID = ?"), {row});
        dm.ExecSql(QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (?, 2)"), {row});
    }
}

// One order line. quantity and fetched are decimal texts passed to money(). fetched defaults to
// nothing taken yet, and product defaults to P.
struct OrderLine {
    const char* quantity;
    const char* fetched = "0";
    QString product = P;
};

// An open sales order of the client at price 10, rebate 0.9, tax 0.17; answers its ID.
inline QString addOrder(TdmPublic& dm, const QString& number, const QList<OrderLine>& lines,
                        const QString& client = C) {
    // If the header insert fails, the empty ID is answered and no lines are written. The order and
    // receive dates are fixed, not today.
    if (!dm.ExecSql(QStringLiteral("INSERT INTO TabOutOrder (OrderNO, OrderTime, ClientID, RecNum, "
                                   "RecDate, FinFlag, StrikeFlag) VALUES (?, ?, ?, 0, ?, 0, 0)"),
                    {number, QDate(2024, 3, 1), client.toLongLong(), QDate(2024, 3, 20)}))
        return {};
    // The OrderID is read back by its OrderNO, so order numbers must be unique within a test.
    const QString id =
        scalar(dm, QStringLiteral("SELECT OrderID FROM TabOutOrder WHERE OrderNO = ?"), {number})
            .toString();
    for (const OrderLine& l : lines)
        dm.ExecSql(QStringLiteral("INSERT INTO TabOutOrderSub (OrderID, ProductID, UPrice, "
                                  "CurNumber, Rebate, TolMoney, TaxRate, FetchNum, CUnit) VALUES "
                                  "(?, ?, 10, ?, 0.9, 0, 0.17, ?, '个')"),
                   {id.toLongLong(), l.product.toLongLong(), money(l.quantity).toVariant(),
                    money(l.fetched).toVariant()});
    return id;
}

inline QStringList orderLineIds(TdmPublic& dm, const QString& orderId) {
    QStringList ids;
    DataQuery query(dm.acnDB);
    TdmPublic::ExecQuery(
        query, QStringLiteral("SELECT ID FROM TabOutOrderSub WHERE OrderID = ? ORDER BY ID"),
        {orderId.toLongLong()}, 1);
    for (; !query.eof(); query.next())
        ids << query.text(0);
    return ids;
}

inline double fetchOf(TdmPublic& dm, const QString& lineId) {
    return moneyOf(dm, QStringLiteral("SELECT FetchNum FROM TabOutOrderSub WHERE ID = ?"),
                   {lineId.toLongLong()})
        .toDouble();
}

inline int finFlagOf(TdmPublic& dm, const QString& number) {
    return scalar(dm, QStringLiteral("SELECT FinFlag FROM TabOutOrder WHERE OrderNO = ?"), {number})
        .toInt();
}

// What the transport record editor showed when a bill opened it.
struct TransportShown {
    QString number, date, store, receiver, address, man, tel, quantity;
};

template <class Editor> TransportShown shownBy(Editor& editor) {
    return {editor.edtNo->text(),           editor.dtpDate->date().toString(Qt::ISODate),
            editor.cbbStore->currentText(), editor.cbbAccept->currentText(),
            editor.edtGoWhere->text(),      editor.edtMan->text(),
            editor.edtTel->text(),          editor.edtNum->text()};
}

} // namespace OrderFixture
