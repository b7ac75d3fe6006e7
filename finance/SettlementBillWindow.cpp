/*
 * Builds the frame shared by settlement bills: a SettlementTree of bills filling the window under
 * the header, a floating balance panel, and paging by WholeNo over the bill table named at
 * construction. The controller's stored-row lambda reads m_billId and m_storedLines, so the member
 * must keep them current through setCurrentBill and setStoredLines. Paging keeps its place in
 * m_position, which both setCurrentBill and the paging loader move. The loader hands the IDs it
 * finds to the member's LoadBill, and so does ShowCurrentBill. Saves are set up through
 * bindSettlement and deletes through deleteStored, and the controller runs both.
 */
#include "finance/SettlementBillWindow.h"

#include "core/documents/FinanceBillRules.h"
#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

SettlementBillWindow::SettlementBillWindow(const QString& caption, const QString& printTemplate,
                                           const QStringList& treeCaptions,
                                           const QString& billTable, QWidget* parent)
    : FinanceBillWindow(caption, printTemplate, parent), m_billTable(billTable) {
    // The lambda is evaluated when the controller asks for the stored row, so it sees the bill on
    // screen at that moment rather than the one at construction.
    controller().setStoredRow([this] {
        return DocumentHeaderRow{m_billTable, S("ID"), m_billId, m_storedLines};
    });
    // The inherited line grid is hidden, and the tree takes its place as the bill list.
    lineGrid()->hide();
    m_tree = new SettlementTree(treeCaptions, this);
    // The balance panel's room under the bill list: over the list it hid rows.
    m_panelRoom = new QWidget(this);
    // The tree and the room are added only when the window's layout is a vertical box. Stretch 1
    // lets the tree take all spare height, and the room keeps the fixed height placePanel gives
    // it.
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        column->addWidget(m_tree, 1);
        column->addWidget(m_panelRoom);
    }
    // Moves and resizes of the room reach eventFilter, which places the panel again.
    m_panelRoom->installEventFilter(this);

    // The panel floats over the window and is dragged with the left button.
    m_panel = new QFrame(this);
    m_panel->setObjectName(S("PanelShowRemain"));
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_panel->setAutoFillBackground(true);
    auto* labels = new QVBoxLayout(m_panel);
    labels->setContentsMargins(8, 6, 8, 6);
    m_panel->installEventFilter(this);
    m_panel->raise();
    pageByWholeNo();
}

bool SettlementBillWindow::deleteStored(std::function<bool(QString*)> remove,
                                        const QString& failed) {
    // The refusal text lives in a shared_ptr, because the write lambda and the explanation lambda
    // are separate copies that must see the same string.
    auto refusal = std::make_shared<QString>();
    DocumentAction action;
    action.write = [refusal, remove = std::move(remove)] { return remove(refusal.get()); };
    // The generic failure text is cleared so that only explainRefusal speaks. It warns with the
    // text remove wrote, or with failed when that stayed empty.
    action.failureText.clear();
    action.explainRefusal = [refusal, failed] {
        Prompt::warning(refusal->isEmpty() ? failed : *refusal);
        return true;
    };
    return controller().run(action);
}

// Appends the label under the earlier ones, then resizes the panel and places it again so its room
// grows to match.
QLabel* SettlementBillWindow::panelLabel(const char* name) {
    auto* label = new QLabel(m_panel);
    label->setObjectName(QString::fromLatin1(name));
    static_cast<QVBoxLayout*>(m_panel->layout())->addWidget(label);
    m_panel->adjustSize();
    placePanel();
    return label;
}

void SettlementBillWindow::placePanel() {
    // In its room under the bill list, at the right, until the user drags
    // it elsewhere.
    m_panelRoom->setFixedHeight(m_panel->isHidden() ? 0 : m_panel->sizeHint().height() + 4);
    // Once the user has dragged the panel, it stays where it was put; only the room keeps
    // following.
    if (m_panelDragged)
        return;
    m_panel->adjustSize();
    // Right-aligned 24 pixels from the window edge and clamped at 0. For example, a window 800
    // wide and a panel 200 wide put the panel at x 576, 2 pixels below the top of the room.
    m_panel->move(std::max(0, width() - m_panel->width() - 24), m_panelRoom->y() + 2);
    m_panel->raise();
}

void SettlementBillWindow::resizeEvent(QResizeEvent* event) {
    FinanceBillWindow::resizeEvent(event);
    placePanel();
}

void SettlementBillWindow::setCurrentBill(const QString& billId, const QString& wholeNo) {
    // Empty IDs become "-1", the value shown for a new bill. Only a real serial moves the paging
    // position.
    m_billId = billId.isEmpty() ? S("-1") : billId;
    m_wholeNo = wholeNo.isEmpty() ? S("-1") : wholeNo;
    if (m_wholeNo != S("-1"))
        m_position = m_wholeNo;
}

void SettlementBillWindow::showNewState() {
    setStatusText(S("状态：新的单据"));
}

void SettlementBillWindow::showBrowseState() {
    setStatusText(S("状态：查阅历史单据"));
}

// Wraps the rules' own check. amountsValid runs first and stops the save before the header is
// read. readHeader then copies the fields into the rules before their check runs. saveAction is
// given showLoaded as its callback.
void SettlementBillWindow::bindSettlement(FinanceBillRules& rules, const QString& saveQuestion,
                                          const QString& successText) {
    bindSave(rules, saveQuestion);
    DocumentAction save = rules.saveAction(controller(), [this] { showLoaded(); });
    save.check = [this, check = save.check] {
        if (!amountsValid())
            return false;
        readHeader();
        return check();
    };
    save.successText = successText;
    controller().setSaveAction(save);
}

// The lowest ID among rows with that serial. Returns empty for an empty serial, a failed query or
// no row.
QString SettlementBillWindow::billOfSerial(const QString& wholeNo) const {
    DataQuery query(dmPublic->acnDB);
    if (wholeNo.isEmpty() ||
        !TdmPublic::ExecQuery(
            query, S("SELECT ID FROM ") + m_billTable + S(" WHERE WholeNo = ? ORDER BY ID LIMIT 1"),
            {LedgerSupport::idValue(wholeNo)}, 1) ||
        query.eof())
        return {};
    return query.text(0);
}

void SettlementBillWindow::pageByWholeNo() {
    controller().setPagingLoader([this](int direction) {
        DataQuery query(dmPublic->acnDB);
        // On a new bill, or before any position exists, paging starts from the newest serial. An
        // empty table stops here with false and loads nothing.
        if (controller().isNew() || m_position.isEmpty()) {
            if (!TdmPublic::ExecQuery(query, S("SELECT MAX(WholeNo) FROM ") + m_billTable, {}, 1) ||
                query.eof() || query.isNull(0))
                return false;
            m_position = query.text(0);
        }
        // With serials 5, 7 and 9 and a new bill, back starts at 9, finds MAX below 9, which is 7,
        // and loads it with true. Forward finds nothing above 9, keeps 9 and loads it, returning
        // false.
        const QString sql =
            (direction < 0 ? S("SELECT MAX(WholeNo) FROM ") : S("SELECT MIN(WholeNo) FROM ")) +
            m_billTable + (direction < 0 ? S(" WHERE WholeNo < ?") : S(" WHERE WholeNo > ?"));
        bool found = false;
        if (TdmPublic::ExecQuery(query, sql, {LedgerSupport::idValue(m_position)}, 1) &&
            !query.eof() && !query.isNull(0)) {
            m_position = query.text(0);
            found = true;
        }
        // The bill at the position is loaded even when no step was made, so the first or last bill
        // stays shown; the return value reports only whether the position moved.
        const QString id = billOfSerial(m_position);
        if (!id.isEmpty()) {
            LoadBill(id);
            showBrowseState();
        }
        return found;
    });
}

// When ShowBillID is not in the bill table, nothing is loaded, and paging is set to false and
// true. Otherwise both are set to true and the bill is loaded.
void SettlementBillWindow::ShowCurrentBill() {
    DataQuery query(dmPublic->acnDB);
    const bool found =
        TdmPublic::ExecQuery(query, S("SELECT ID FROM ") + m_billTable + S(" WHERE ID = ?"),
                             {LedgerSupport::idValue(ShowBillID)}, 1) &&
        !query.eof();
    if (!found) {
        controller().setPaging(false, true);
        return;
    }
    controller().setPaging(true, true);
    LoadBill(ShowBillID);
}

bool SettlementBillWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Geometry events of the room and the panel only re-place the panel, and they still fall
    // through to the base filter.
    if ((watched == m_panelRoom && (type == QEvent::Move || type == QEvent::Resize)) ||
        (watched == m_panel &&
         (type == QEvent::Show || type == QEvent::Hide || type == QEvent::LayoutRequest)))
        placePanel();
    if (watched == m_panel) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // Records where the panel was grabbed, in panel coordinates, and consumes the
                // press.
                m_dragStart = mouse->position().toPoint();
                return true;
            }
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton) {
                // Moves the panel so the grabbed point stays under the cursor. Setting
                // m_panelDragged stops placePanel from moving it back.
                m_panel->move(m_panel->mapToParent(mouse->position().toPoint() - m_dragStart));
                m_panelDragged = true;
                return true;
            }
        }
    }
    return FinanceBillWindow::eventFilter(watched, event);
}

int SettlementBillWindow::listStoredParty(QComboBox& box, const QString& partyId) {
    // Looks the party up in tabClient by name only when the box lacks it. partyId is bound through
    // toLongLong, so a non-numeric ID is sent as 0. The second findData gives the row, or -1 when
    // no client row was found.
    if (box.findData(partyId) < 0) {
        DataQuery query(dmPublic->acnDB);
        if (TdmPublic::ExecQuery(query,
                                 QStringLiteral("SELECT ClientName FROM tabClient WHERE ID = ?"),
                                 {partyId.toLongLong()}, 1) &&
            !query.eof())
            box.addItem(query.text(0), partyId);
    }
    return box.findData(partyId);
}
