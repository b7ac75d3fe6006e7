#pragma once

#include "sales/SalesDocument.h"

#include <QDate>
#include <QString>
#include <functional>

class TdmPublic;

// The header of a cash sale (a tabSales row with SaleFlag 1).
struct CurSaleHeader {
    QString SaleID;
    QString SaleNO;
    QDate SaleTime;
    QString ClientID = QStringLiteral("2");
    QString ClientName;
    int PayModeID = 0;
    Money RecNum;
    QString PlaceID;
    QString PlaceName;
    QString Remark;
    QString ManID = QStringLiteral("-1");
    QString ManName;
    QString GoWhere; // delivery address
    QString WholeNo;
    int RecMonMode = 0; // receipt mode
    QString BankID;     // receiving account; empty: none chosen
    QString BillNo;     // ticket number
    QString optType;
    bool Audited = false;
};

using CurSaleFind = BillFind;

namespace CurSaleText {
inline const QString NoAccount = QStringLiteral("请选择收款去向!");
inline const QString NoRows = QStringLiteral("出库单中尚没有数据，不可出货!");
} // namespace CurSaleText

// A cash sale's rules and storage: paid when written, so stored settled; its
// save issues the goods and books each line's quantity into the sales order
// line it came from, in one transaction with the bill.
class CurSaleDocument : public SalesDocument {
public:
    explicit CurSaleDocument(TdmPublic& dm);

    CurSaleHeader header;

    enum class Field { None, Number, Place, Account };
    Field refusedField = Field::None;

    void clear(const QDate& today) override;
    QString proposeNumber() const;
    bool load(BillFind find, const QString& key) override;
    QString largestId() const override;
    QString storedId() const override { return header.SaleID; }
    DocumentHeaderRow storedRow() const override {
        return {QStringLiteral("tabSales"), QStringLiteral("SaleID"),
                isNew ? QString() : header.SaleID,
                StoreDuctLines(QStringLiteral("tabSales"), QStringLiteral("SaleID"))};
    }
    QString number() const override { return header.SaleNO; }
    bool audited() const override { return header.Audited; }
    void setAudited(bool audited) override { header.Audited = audited; }

    Money clientDebt(const QString& clientId) const;
    Money creditLimit() const;

    // The change of an order line's delivered quantity a line makes when the
    // bill is saved: a new line its quantity, a changed one the difference to
    // what was loaded, a deleted one minus what was loaded.
    static double FetchChange(const StoreDuctRecord& line);
    // Adds `quantity` to the order line's delivered quantity within 0 and the ordered.
    bool AdjustOrderFetch(const QString& orderLineId, double quantity);
    // Settles the orders the lines name (deleted lines included).
    bool UpdateOrderFinFlags(const StoreDuctRecordList& list);
    // Empty when the stored bill may be deleted.
    QString CheckDeleteAllowed() const;

    DocumentAction saveAction(DocumentController& controller, std::function<void()> reload);
    DocumentAction deleteAction(std::function<void()> after) override;
    DocumentAction auditAction(bool audit, std::function<void()> after) override;

private:
    bool checkSave();
    bool writeSave(DocumentController& controller);
    bool writeHeader(DocumentController& controller);
    bool bookLines(const StoreDuctRecordList& list);
    StoreDuctRecordList completedLines() const;

    TdmPublic& m_dm;
    QString m_drawnWholeNo;
};
