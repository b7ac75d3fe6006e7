#pragma once

#include "core/documents/DocumentController.h"
#include "core/documents/SaleLine.h"
#include "core/ledger/MyDataStruct.h"
#include "core/platform/Prompt.h"
#include "masterdata/StrikeRules.h"
#include "sales/CurSaleBill.h"
#include "sales/SaleBack.h"
#include "sales/SaleBill.h"
#include "stock/StockBillRules.h"
#include "stock/StockMembers.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

// Documents the ledger tests save through the program's own document
// classes and windows, so the ledgers read rows exactly as a clerk's work
// writes them: goods receipts and stock documents, transfers, sales bills,
// cash sales, sales returns, and reversals as the journals run them.
namespace LedgerDocuments {

using TestRows::S;

// What a saved document left to compare the ledgers with.
struct Saved {
    QString id;
    QString number;
    Money total;
};

// A stock document's line: `quantity` of the product at `price`, drawn on
// the batch row `batch` when it takes goods out.
inline tagComeInSub stockLine(qint64 product, double quantity, const char* price,
                              const QString& batch = {}) {
    tagComeInSub l;
    l.ProductID = QString::number(product);
    l.ProductNO = S("P%1").arg(product);
    l.CUnit = S("个");
    l.Quantity = quantity;
    l.Price = Money::parse(QString::fromLatin1(price)).value_or(Money());
    l.Money = ComeInLineAmount(l.Price, quantity, 0);
    l.cBatch = S("B%1").arg(product);
    l.ValidDate = S("2030-12-31");
    l.batrefID = batch;
    return l;
}

// A goods receipt or another member of the purchase and stock frame, dated
// `day`, saved by its document class; a transfer names its target warehouse.
inline std::optional<Saved> stockBill(TdmPublic& dm, const StockBillKind& kind, const QDate& day,
                                      const QString& supplier, const QString& place,
                                      const QList<tagComeInSub>& lines,
                                      const QString& target = {}) {
    StockBillDocument bill(dm, kind);
    bill.header.SupplyID = supplier;
    bill.header.PlaceID = place;
    bill.clear(day);
    if (!target.isEmpty())
        bill.header.OptType = StockBillDocument::PlaceNameOf(dm, target);
    for (const tagComeInSub& line : lines)
        if (!bill.addLine(line))
            return std::nullopt;
    DocumentController controller(dm);
    if (!controller.run(bill.saveAction(controller, {})))
        return std::nullopt;
    return Saved{bill.header.ComeInID, bill.header.ComeInNo, bill.total()};
}

// The stock row of a saved document's line of that product (an outgoing
// line's batch is such a row).
inline QString rowOf(TdmPublic& dm, const QString& number, qint64 product) {
    return TestRows::scalar(dm,
                            S("SELECT MIN(ID) FROM TabStoreDuct WHERE BillNo = ? AND DuctID = ?"),
                            {number, product})
        .toString();
}

// A line of a sales window: `quantity` of the product at 10 on the batch row.
inline tagSaleSub saleLine(qint64 product, const char* quantity, const QString& batch) {
    tagSaleSub l;
    l.Ductid = QString::number(product);
    l.ProductNO = S("P%1").arg(product);
    l.CUnit = S("个");
    l.Quantity = Money::parse(QString::fromLatin1(quantity)).value_or(Money());
    l.CostPrice = Money::fromInt(5);
    l.Uprice = Money::fromInt(10);
    l.CostMoney = SaleLineCost(l);
    l.TotMoney = SaleLineTotal(l);
    l.batrefID = batch;
    l.cBatch = S("B%1").arg(product);
    l.BatDate = S("2030-12-31");
    l.Pieces = l.Quantity.toDouble();
    return l;
}

// Client, warehouse, date and the first account of a sales window, as a clerk picks them.
inline bool prepare(SalesBillFrame& window, qint64 client, qint64 place, const QDate& day) {
    auto* clients = window.findChild<QComboBox*>(S("pedtClnt"));
    auto* places = window.findChild<QComboBox*>(S("dxpedtPlace"));
    auto* date = window.findChild<QDateEdit*>(S("dateNo"));
    if (!clients || !places || !date)
        return false;
    const int c = clients->findData(QString::number(client));
    const int p = places->findData(QString::number(place));
    if (c < 0 || p < 0)
        return false;
    clients->setCurrentIndex(c);
    places->setCurrentIndex(p);
    date->setDate(day);
    for (const char* accounts : {"pedtBank", "pedtDirect"})
        if (auto* list = window.findChild<QComboBox*>(S(accounts)); list && list->count() > 0)
            list->setCurrentIndex(0);
    return true;
}

// A sales bill or a cash sale of the lines, saved through its window.
template <class Window>
std::optional<Saved> sale(Window& window, qint64 client, qint64 place, const QDate& day,
                          const QList<tagSaleSub>& lines) {
    window.NewBill();
    if (!prepare(window, client, place, day))
        return std::nullopt;
    for (const tagSaleSub& line : lines)
        if (!window.AddLine(line))
            return std::nullopt;
    if (!window.Save())
        return std::nullopt;
    const auto& header = window.document().header;
    return Saved{header.SaleID, header.SaleNO, header.RecNum};
}

// A sales return of the whole stored sale, saved through its window.
inline std::optional<Saved> saleReturn(TfrmSaleBackBill& window, const Saved& sold, qint64 client,
                                       qint64 place, const QDate& day) {
    window.NewBill();
    if (!prepare(window, client, place, day) || !window.document().drawSale(sold.id, sold.number))
        return std::nullopt;
    window.RefreshLines();
    // The return's check list, shown only when a line cannot be returned,
    // is closed: the save then stops and says why.
    ModalRunner::setInterceptor([](QDialog&) { return int(QDialog::Rejected); });
    const bool saved = window.Save();
    ModalRunner::setInterceptor({});
    if (!saved)
        return std::nullopt;
    const auto& header = window.document().header;
    return Saved{header.SaleBackID, header.SaleBackNo, Money()};
}

// The red-ink reversal of a document as its journal (list mode) runs it.
inline bool reverse(TdmPublic& dm, int mode, const QString& number, const QDate& day) {
    if (!StrikeRules::FirstRefusal(dm, mode, number).isEmpty())
        return false;
    StrikeRules::StrikeInput input;
    input.billNo = number;
    input.date = day.toString(Qt::ISODate);
    input.manId = S("-1");
    input.remark = S("反冲");
    return StrikeRules::DoStrike(dm, mode, input);
}

// List modes of the journals that reverse these documents.
inline constexpr int ReceiptJournal = 3;
inline constexpr int SalesJournal = 4;

} // namespace LedgerDocuments
