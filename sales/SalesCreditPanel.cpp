/*
 * Works out a client's debt and credit limit from the sales and receipt tables, and shows them in
 * a panel of three labels that floats over the window. The SalesCredit functions run the queries.
 * The panel's ShowCreditState reads the limit from the client box's item data, takes the debt from
 * ClientDebt and colours the client label. After followClients has named the box, choosing a
 * client or leaving the box refreshes the panel. standIn reserves a header column and re-places
 * the panel whenever the header resizes, moves or shows, until the user drags it.
 */
#include "sales/SalesCreditPanel.h"

#include <algorithm>

#include "core/documents/HeaderKit.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "sales/SaleBillRules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

using LedgerSupport::idValue;

namespace SalesCredit {

namespace {

// What the client owes: unsettled sales that are not reversed, less what was
// received against unsettled sales. As the warnings window counts it: money
// received against a sale that was reversed since is still money the client
// paid. `extra` goes first in the select list.
QString creditDebtSelect(const QString& extra) {
    // The receipts subquery and the outer WHERE each take the client ID, so callers bind it twice,
    // plus once for any placeholder in `extra`. The receipts count against any sale with FinFlag
    // 0, whatever its StrikeFlag, while the sales sum leaves struck sales out.
    return QStringLiteral("SELECT ") + extra +
           QStringLiteral(
               "COALESCE(SUM(s.RecNum), 0), "
               "COALESCE((SELECT SUM(rs.ReceiveIt) FROM tabReceiveSub rs "
               "JOIN tabReceive r ON r.ID = rs.RecID JOIN tabSales o ON o.SaleID = rs.SaleID "
               "WHERE o.ClientID = ? AND o.FinFlag = 0), 0) "
               "FROM tabSales s WHERE s.FinFlag = 0 AND s.StrikeFlag = 0 AND s.ClientID = ?");
}

} // namespace

Money ClientDebt(TdmPublic& dm, const QString& clientId) {
    DataQuery query(dm.acnDB);
    const QVariant id = idValue(clientId);
    // Both placeholders get the client ID. Column 0 is the sales sum and column 1 the receipts, so
    // sales of 1000 with 300 received give a debt of 700. A failed query or an empty result gives
    // zero.
    if (!TdmPublic::ExecQuery(query, creditDebtSelect(QString()), {id, id}, 1) || query.eof())
        return Money();
    return query.money(0) - query.money(1);
}

Money CreditLimit(TdmPublic& dm, const QString& clientId) {
    DataQuery query(dm.acnDB);
    if (TdmPublic::ExecQuery(query,
                             QStringLiteral("SELECT CreditDegree FROM tabClient WHERE ID = ?"),
                             {idValue(clientId)}, 1) &&
        !query.eof())
        return query.money(0);
    return Money();
}

bool ConfirmOverLimit(TdmPublic& dm, const QString& clientId) {
    // Limit and debt in one read: the save asks this of every bill.
    DataQuery query(dm.acnDB);
    const QVariant id = idValue(clientId);
    Money debt;
    Money limit;
    // The placeholder in `extra` comes first, so three IDs are bound and every column shifts right
    // by one: the limit in 0, sales in 1, receipts in 2.
    if (TdmPublic::ExecQuery(
            query,
            creditDebtSelect(QStringLiteral("(SELECT CreditDegree FROM tabClient WHERE ID = ?), ")),
            {id, id, id}, 1) &&
        !query.eof()) {
        limit = query.money(0);
        debt = query.money(1) - query.money(2);
    }
    // A failed read leaves both at zero, so the save goes on without asking. A debt equal to the
    // limit also passes. A limit of 500 with a debt of 700 asks, and Cancel returns false.
    return debt <= limit ||
           Prompt::askOkCancel(SaleBillText::CreditQuestion, QStringLiteral("警告"));
}

} // namespace SalesCredit

SalesCreditPanel::SalesCreditPanel(QWidget* window) : QFrame(window) {
    setObjectName(QStringLiteral("PanelShowRemain"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    const char* names[] = {"lblRemainName", "lblRemainLimit", "lblRemainLeft"};
    for (int i = 0; i < 3; ++i) {
        m_lines[i] = new QLabel;
        m_lines[i]->setObjectName(QString::fromLatin1(names[i]));
        layout->addWidget(m_lines[i]);
    }
    // The panel is a child of the window but outside any layout, so it floats. This size and spot
    // hold only until standIn places it, and raise keeps it above the window's other children.
    resize(200, 70);
    move(700, 40);
    raise();
}

void SalesCreditPanel::setLines(const QString& first, const QString& second, const QString& third) {
    m_lines[0]->setText(first);
    m_lines[1]->setText(second);
    m_lines[2]->setText(third);
}

void SalesCreditPanel::setThirdLine(const QString& text) {
    m_lines[2]->setText(text);
}

QString SalesCreditPanel::lineText(int line) const {
    return line >= 0 && line < 3 ? m_lines[line]->text() : QString();
}

void SalesCreditPanel::followClients(QComboBox* clients, QLabel* clientLabel) {
    m_clients = clients;
    m_clientLabel = clientLabel;
    connect(clients, &QComboBox::currentIndexChanged, this, [this] { ShowCreditState(); });
    clients->installEventFilter(this);
    if (clients->lineEdit())
        clients->lineEdit()->installEventFilter(this);
}

void SalesCreditPanel::ShowCreditState() {
    if (m_clients)
        ShowCreditState(m_clients, m_clientLabel);
}

void SalesCreditPanel::ShowCreditState(QComboBox* clients, QLabel* clientLabel) {
    if (clients->currentIndex() < 0 && clients->count() > 0)
        clients->setCurrentIndex(0);
    const int index = clients->currentIndex();
    // The limit comes from the item's UserRole + 1 data rather than the database; only the debt is
    // queried. A limit of 5000 with a debt of 5200 leaves -200, which turns the label red, while a
    // left of exactly zero stays black.
    const Money limit =
        index >= 0 ? clients->itemData(index, Qt::UserRole + 1).value<Money>() : Money();
    const QString clientId = HeaderKit::itemId(clients, QStringLiteral("2"));
    const Money left = limit - SalesCredit::ClientDebt(*dmPublic, clientId);
    setLines(clients->currentText(), QStringLiteral("信誉额度: ") + HeaderKit::moneyText(limit),
             QStringLiteral("所剩额度: ") + HeaderKit::moneyText(left));
    if (clientLabel) {
        QPalette palette = clientLabel->palette();
        palette.setColor(QPalette::WindowText, left < Money() ? Qt::red : Qt::black);
        clientLabel->setPalette(palette);
    }
}

void SalesCreditPanel::standIn(QGridLayout* headerGrid) {
    m_header = headerGrid->parentWidget();
    // columnCount() is one past the last column in use, so this reserves a fresh column to the
    // right of the header controls, 12 pixels wider than the panel.
    headerGrid->setColumnMinimumWidth(headerGrid->columnCount(), width() + 12);
    m_header->installEventFilter(this);
    place();
}

void SalesCreditPanel::place() {
    // Once the user has dragged the panel, it stays where it was left; nothing resets the flag.
    if (m_dragged || !m_header || !parentWidget())
        return;
    // The panel is centred in the header but kept at least 4 pixels down: a 60-pixel header and
    // the 70-pixel panel give -5, so 4 is used. It sits 8 pixels inside the header's right edge,
    // mapped to the window's coordinates because the panel is the window's child.
    const int top = std::max(4, (m_header->height() - height()) / 2);
    move(m_header->mapTo(parentWidget(), QPoint(m_header->width() - width() - 8, top)));
    raise();
}

void SalesCreditPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->globalPosition().toPoint() - pos();
}

void SalesCreditPanel::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        m_dragged = true;
        move(event->globalPosition().toPoint() - m_dragFrom);
    }
}

bool SalesCreditPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                                event->type() == QEvent::Show))
        place();
    if (event->type() == QEvent::FocusOut && m_clients &&
        (watched == m_clients || watched == m_clients->lineEdit()))
        ShowCreditState();
    return QFrame::eventFilter(watched, event);
}
