#pragma once

#include "core/documents/FinanceBillWindow.h"
#include "finance/SettlementTree.h"

#include <functional>

class QComboBox;
class QFrame;
class QLabel;

// The frame of a settlement bill (a customer receipt, a purchase payment,
// later the invoices): money of one party given out over its open bills.
//
// It gives a member:
// - the header of FinanceBillWindow (headerGrid, layFields, header fields);
// - the bill list `tlPayItem` (tree(): a SettlementTree with its footer) under
//   the header, filling the window;
// - the movable balance panel `PanelShowRemain` (panelLabel(name) adds a label);
// - the state line: showNewState() "状态：新的单据", showBrowseState()
//   "状态：查阅历史单据";
// - paging by serial over the bill table named at construction (WholeNo
//   order): a new bill starts at the newest serial, so forward shows the
//   newest and back the one before it; the member's LoadBill(id) shows it.
//   The member keeps currentWholeNo() up to date (setCurrentBill);
// - `ShowBillID` (set by name) and ShowCurrentBill(), which loads the bill of
//   that ID or, when there is none, leaves the window as it is with "back"
//   off and "next" on;
// - the save bound to FinanceBillRules with the window's own texts
//   (bindSettlement) and the leave question asked by the controller.
class SettlementBillWindow : public FinanceBillWindow {
    Q_OBJECT
    Q_PROPERTY(QString ShowBillID MEMBER ShowBillID)
public:
    QString ShowBillID;

    // Shows the stored bill of that ID (its bills and header).
    Q_INVOKABLE virtual void LoadBill(const QString& billId) = 0;
    // A new bill for the party; the member says what happens when it is not listed.
    Q_INVOKABLE virtual void NewBillForClient(const QString& partyId) = 0;
    Q_INVOKABLE void ShowCurrentBill();

    SettlementTree* tree() const { return m_tree; }
    QFrame* balancePanel() const { return m_panel; }
    QString currentBillId() const { return m_billId; }
    QString currentWholeNo() const { return m_wholeNo; }

protected:
    // `billTable`: the table of the stored bills (its ID and WholeNo columns
    // are read), named in code.
    SettlementBillWindow(const QString& caption, const QString& printTemplate,
                         const QStringList& treeCaptions, const QString& billTable,
                         QWidget* parent);

    // The bill's part rows (and their lines), read with the header to tell
    // another window's save of the same bill: a statement whose one marker
    // takes the bill's ID (DocumentHeaderRow::lines).
    void setStoredLines(const QString& sql) { m_storedLines = sql; }
    // The stored bill on screen ("-1" and "-1" for a new one).
    void setCurrentBill(const QString& billId, const QString& wholeNo);
    void showNewState();
    void showBrowseState();
    // The party's row in the box; a stored party no longer listed (all
    // settled, or since changed) is added so a loaded bill still shows it.
    // -1 when the party is in neither the box nor the client table.
    static int listStoredParty(QComboBox& box, const QString& partyId);
    // A label of the balance panel, one under the other.
    QLabel* panelLabel(const char* name);
    // The save with its success text ("已完成收款. ") instead of the finance bills' own.
    void bindSettlement(FinanceBillRules& rules, const QString& saveQuestion,
                        const QString& successText);

    // The delete of the stored bill as the controller runs every action:
    // refused, nothing written, when another clerk deleted or changed the
    // bill since this window read it. `remove` writes inside that
    // transaction, false with its refusal (empty: `failed` is said).
    bool deleteStored(std::function<bool(QString* refusal)> remove, const QString& failed);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePanel();
    void pageByWholeNo();
    QString billOfSerial(const QString& wholeNo) const;

    QString m_billTable;
    QString m_storedLines;
    SettlementTree* m_tree = nullptr;
    QFrame* m_panel = nullptr;
    QWidget* m_panelRoom = nullptr;
    QString m_billId = QStringLiteral("-1");
    QString m_wholeNo = QStringLiteral("-1");
    QString m_position;
    QPoint m_dragStart;
    bool m_panelDragged = false;
};
