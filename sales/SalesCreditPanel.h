#pragma once

#include "core/platform/Money.h"

#include <QFrame>
#include <QString>

class QComboBox;
class QGridLayout;
class QLabel;
class TdmPublic;

// What a client owes and may still owe, as every sales window counts it.
namespace SalesCredit {
// The client's debt: its open, unreversed bills less what it paid against them.
Money ClientDebt(TdmPublic& dm, const QString& clientId);
// The client's credit limit (0 when unknown).
Money CreditLimit(TdmPublic& dm, const QString& clientId);
// The save's credit question when the client owes more than its limit
// (OK / Cancel, title "警告"); true when within it or the user goes on.
bool ConfirmOverLimit(TdmPublic& dm, const QString& clientId);
} // namespace SalesCredit

// The small panel floating over a sales window (`PanelShowRemain`): three
// lines about the chosen client. The user drags it with the left button
// wherever it hides nothing. The credit windows (sales bill, cash sale,
// sales order) show the credit state; the return shows the balance.
class SalesCreditPanel : public QFrame {
    Q_OBJECT
public:
    explicit SalesCreditPanel(QWidget* window);

    void setLines(const QString& first, const QString& second, const QString& third);
    void setThirdLine(const QString& text);
    QString lineText(int line) const;

    // Watches the client box: a new choice, or leaving the box after typing,
    // shows the credit state again. `clientLabel` turns red when the client
    // is over its limit.
    void followClients(QComboBox* clients, QLabel* clientLabel);
    // The credit state of the chosen client (the first when none is chosen):
    // its name, "信誉额度: " limit and "所剩额度: " limit - debt.
    void ShowCreditState();
    // The same for any client box.
    void ShowCreditState(QComboBox* clients, QLabel* clientLabel);
    // Keeps a column of the header free for the panel and stands it there,
    // inside the header's border, until the user drags it elsewhere.
    void standIn(QGridLayout* headerGrid);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_lines[3] = {};
    QComboBox* m_clients = nullptr;
    QLabel* m_clientLabel = nullptr;
    QPoint m_dragFrom;
    QWidget* m_header = nullptr;
    bool m_dragged = false;

    void place();
};
