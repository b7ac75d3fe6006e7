#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <utility>

class TdmPublic;

// One overdue bill: a sale not yet received (receivables) or a receipt not yet
// paid (payables). The ratio is the unpaid part of the total as a fraction.
struct ClntMoney {
    QString BillNo;
    QString Name;
    QString DueDate; // "yyyy-MM-dd"
    Money Total;
    Money Unpaid;
    Money Ratio;
    QString ManName; // receivables only
    // The bill's ID: the row's own bill, which another set's may share a number with.
    QString ID;
};

// A stocked product at or under its lower limit.
struct DuctInfo {
    QString ProductNo;
    QString Name;
    QString Unit;
    double LowLimit = 0;
    double Stock = 0;
};

// A client of the credit list (limit, debt, overrun) or of the shortfall list
// (expected minimum, actual sales; Excess unused).
struct CreditInfo {
    QString ID;
    QString ClientNo;
    QString ClientName;
    Money Limit;
    Money Actual;
    Money Excess;
};

// A transport record past its arrival date.
struct TransportInfo {
    QString ID;
    QString TranNo;
    QString Carrier;
    QString Place;
    QDate RecDate;
    QDate ToDate;
    QString TranType;
    QString AcceptMan;
    QString GoWhere;
    QString TranMan;
    QString Tel;
    double GoodNum = 0;
};

// The six lists of the warnings window and the texts around them. Each query
// answers false when the database refused it; the list is then empty.
class WarningQueries {
public:
    enum Page {
        ReceivablesPage = 1,
        PayablesPage,
        LowStockPage,
        CreditPage,
        ShortfallPage,
        TransportPage
    };

    explicit WarningQueries(TdmPublic& dm) : m_dm(dm) {}

    bool OverdueReceivables(const QDate& today, QList<ClntMoney>& rows) const;
    bool OverduePayables(const QDate& today, QList<ClntMoney>& rows) const;
    bool LowStock(QList<DuctInfo>& rows) const;
    bool CreditOverrun(QList<CreditInfo>& rows) const;
    // Both ends inclusive; ends given the wrong way round are exchanged.
    bool SalesShortfall(QDate begin, QDate end, QList<CreditInfo>& rows) const;
    bool OverdueTransport(const QDate& today, QList<TransportInfo>& rows) const;

    // The key of the set's own bill of a number for the jumps; empty when it is gone.
    QString SaleIdOf(const QString& saleNo) const;
    QString ComeInIdOf(const QString& comeInNo) const;
    // The row's bill by its ID (`row.ID`; a row without one by its number,
    // page 1 a sale, else a goods receipt); empty when it is gone.
    QString BillIdOf(int page, const ClntMoney& row) const;

    // The summary line of a page 1 to 5 (the period only for page 5).
    static QString SummaryLine(Page page, qsizetype count, const QDate& begin = {},
                               const QDate& end = {});
    // The right that shows a page.
    static int RightOf(Page page);

    // The default period of the shortfall list: the previous calendar month.
    static std::pair<QDate, QDate> PreviousMonth(const QDate& today);
    // The end that "关联" ties to a begin date: one month's day count later.
    static QDate LinkedEnd(const QDate& begin);

    // "%10.2f" of an amount or quantity, and of a ratio as a percentage.
    static QString Fixed(Money value);
    static QString Fixed(double value);
    static QString Percent(Money ratio);

    // Sorts by a grid column, ascending (column 0, the row number, does not
    // sort): texts by code points, amounts to 1/100, the ratio to 1/10000.
    static void SortRows(QList<ClntMoney>& rows, int column);
    static void SortRows(QList<DuctInfo>& rows, int column);

private:
    bool overdue(const QString& statement, const QDate& today, bool withMan,
                 QList<ClntMoney>& rows) const;
    QString idOf(const QString& statement, const QVariant& key) const;

    TdmPublic& m_dm;
};
