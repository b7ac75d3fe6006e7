#pragma once

#include "core/widgets/PagedQueryModel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The lists the bill prompt offers to pick from, one per kind: the source
// documents a new document is drawn from and the stock batches a line takes.
namespace PickList {

enum Kind {
    SalesOrder = 0,    // a client's open sales orders
    Sale = 1,          // a client's sales in the date range (for a return)
    Receipt = 2,       // a supplier's goods receipts in the date range (for a return)
    PurchaseOrder = 5, // a supplier's open purchase orders
    OpenBatch = 6,     // a product's stock lines with free quantity
    SoldBatch = 7,     // a product's sold lines in the date range
};

struct Column {
    QString caption;
    int width = 0; // 0: hidden
    CellKind kind = CellKind::Text;
};

struct ListLayout {
    int kind = -1;
    QString title;
    QList<Column> columns;
    QList<int> sumColumns;  // footers that sum
    bool dateRange = false; // the date tool panel shows
    bool cancelWhenEmpty = true;
    int priceColumn = -1; // the result's unit price, tax rate and batch date
    int taxColumn = -1;
    int batchDateColumn = -1;
    int dialogWidth = 0; // 0: the dialog keeps its width
};

struct Request {
    int kind = SalesOrder;
    QString argument;             // the client, supplier or product ID
    std::optional<int> warehouse; // kinds 6 and 7: only this warehouse's lines
    QDate from;
    QDate to;
};

bool isKnown(int kind);
// The layout of a kind; ListLayout::kind is -1 for an unknown kind.
ListLayout listLayout(int kind);
// The statement of a request with its bound values; false for an unknown kind.
bool statement(const Request& request, QString* sql, QVariantList* values);

} // namespace PickList
