/*
 * Shows the undecided transport expense claims (FinFlag 0), filtered by expense type, internal or
 * external kind and unit, and lets each row be set to 新增, 批准 or 否决 with a remark. After a
 * signature, the decided rows are written. Each row's state is kept as text in the model's state
 * column by that row's combo box, and stateOf reads it back by its place in StateTexts. m_fees
 * holds the fees in row order, so UpdatePanel sums approved amounts without parsing grouped text.
 * LoadClaims rebuilds rows, fees, combos and footer together, and btnOKClick reruns it when
 * another decision got in first.
 */
#include "finance/Approve.h"

#include "core/accounts/Sign.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/shell/ChildWindows.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "finance/TransportRules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The index of a text here is the decision number: 0 leaves a claim undecided, 1 approves it and 2
// rejects it.
const QStringList StateTexts{QString::fromUtf8("新增"), QString::fromUtf8("批准"),
                             QString::fromUtf8("否决")};

} // namespace

// Remembers where inside the panel the drag began, so the move below keeps that point under the
// cursor.
void DragPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_grab = event->position().toPoint();
    QLabel::mousePressEvent(event);
}

// Only while the left button is held; grabbed at (10,5) with the cursor now at (14,8) in panel
// coordinates, the panel moves by (4,3) in its parent.
void DragPanel::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(mapToParent(event->position().toPoint() - m_grab));
    QLabel::mouseMoveEvent(event);
}

TfrmApprove::TfrmApprove(QWidget* parent) : QDialog(parent), m_dm(*dmPublic) {
    setObjectName(S("frmApprove"));
    setWindowTitle(S("费用批示"));
    cbbType = new QComboBox;
    cbbType->setObjectName(S("cbbType"));
    cbbKind = new QComboBox;
    cbbKind->setObjectName(S("cbbKind"));
    cbbKind->addItems({S("内部"), S("外部"), S("全部")});
    // Index 2 (全部) adds no kind condition; it is set before the change handlers are connected, so
    // it starts no load.
    cbbKind->setCurrentIndex(2);
    cbbUnit = new QComboBox;
    cbbUnit->setObjectName(S("cbbUnit"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(S("费用类型：")));
    filters->addWidget(cbbType);
    filters->addWidget(new QLabel(S("费用分类：")));
    filters->addWidget(cbbKind);
    filters->addWidget(new QLabel(S("单    位：")));
    filters->addWidget(cbbUnit, 1);

    // Seven columns in the order of the Column enum; the hidden ID column still holds the key that
    // rowId and the decisions read.
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels(
        {S("编号"), S("状态"), S("日期"), S("经手人"), S("金额"), S("描述"), S("批示")});
    m_grid = new FooterGrid;
    m_grid->setObjectName(S("grdApprove"));
    m_grid->setModel(m_model);
    m_grid->setColumnHidden(ColID, true);
    m_grid->setColumnWidth(ColDesc, 200);
    m_grid->setColumnWidth(ColRemark, 200);
    // After LoadClaims only the state and remark cells stay editable, and the state cell is
    // covered by its combo box.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    connect(m_grid, &QAbstractItemView::clicked, this, [this] { UpdatePanel(); });

    m_panel = new DragPanel(this);
    m_panel->setObjectName(S("pnlSum"));
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_panel->setCursor(Qt::SizeAllCursor);

    btnOK = new QPushButton(S("确定"));
    btnOK->setObjectName(S("btnOK"));
    btnCancel = new QPushButton(S("取消"));
    btnCancel->setObjectName(S("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_panel);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The lists are filled before the change handlers are connected, and those handlers reload
    // only once m_filled is set.
    fillFilters();
    for (QComboBox* box : {cbbType, cbbKind, cbbUnit})
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
            if (m_filled)
                LoadClaims();
        });
    LoadClaims();
    resize(760, 440);
}

// Index 0 of the type and unit lists means all; units list organisations in OrgID order, then
// clients in ID order, and a failed query only leaves its part out.
void TfrmApprove::fillFilters() {
    cbbType->addItem(S("全部费用"));
    cbbType->addItems(TransportRules::CodeList(m_dm, 5));
    cbbUnit->addItem(S("全 部 单 位"));
    DataQuery query(m_dm.acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT OrgName FROM tabOrg ORDER BY OrgID"), {}, 1))
        for (; !query.eof(); query.next())
            cbbUnit->addItem(query.text(0));
    if (TdmPublic::ExecQuery(query, S("SELECT ClientName FROM tabClient ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            cbbUnit->addItem(query.text(0));
    m_filled = true;
}

bool TfrmApprove::LoadClaims() {
    QString statement = S("SELECT ID, RecDate, ManName, TranFee, GoodDesc, Remark FROM "
                          "tabTransport WHERE FinFlag = 0");
    QVariantList values;
    // 内部 internal claims (0), 外部 external ones (1).
    if (cbbKind->currentIndex() == 0 || cbbKind->currentIndex() == 1) {
        statement += S(" AND ExpFlag = ?");
        values << cbbKind->currentIndex();
    }
    // Units are matched by the name shown, whether an organisation or a client.
    if (cbbUnit->currentIndex() > 0) {
        statement += S(" AND TranUnit = ?");
        values << cbbUnit->currentText();
    }
    if (cbbType->currentIndex() > 0) {
        // The entry names the expense type whose claims it selects.
        statement += S(" AND ExpType IN (SELECT ID FROM tabEarningType WHERE EarningName = ?)");
        values << cbbType->currentText();
    }
    statement += S(" ORDER BY RecDate ASC, ID ASC");
    DataQuery query(m_dm.acnDB);
    // On a failed query the rows already shown stay as they were.
    if (!TdmPublic::ExecQuery(query, statement, values, 1))
        return false;
    // Rows and m_fees are cleared together, so fee n always belongs to model row n; every state
    // and remark chosen earlier goes with its row.
    m_model->removeRows(0, m_model->rowCount());
    m_fees.clear();
    Money total;
    for (; !query.eof(); query.next()) {
        const Money fee = query.money(3);
        QList<QStandardItem*> items{new QStandardItem(query.text(0)),
                                    new QStandardItem(StateTexts.at(0)),
                                    new QStandardItem(CellText::date(query.value(1))),
                                    new QStandardItem(query.text(2)),
                                    new QStandardItem(FooterGrid::groupedText(fee, 2)),
                                    new QStandardItem(query.text(4)),
                                    new QStandardItem(query.text(5))};
        for (int column : {ColID, ColDate, ColMan, ColFee, ColDesc})
            items[column]->setEditable(false);
        items[ColFee]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(items);
        m_fees << fee;
        total += fee;
        // The row number captured by the handler stays right because rows are only ever rebuilt
        // whole.
        const int row = m_model->rowCount() - 1;
        auto* state = new QComboBox;
        state->addItems(StateTexts);
        // The cell text written here is what stateOf, UpdatePanel and btnOKClick read; the combo
        // itself is never asked for its index.
        connect(state, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, row](int index) {
                    m_model->item(row, ColState)->setText(StateTexts.value(index));
                    UpdatePanel();
                });
        m_grid->setIndexWidget(m_model->index(row, ColState), state);
    }
    // The footer counts every listed claim and totals all their fees, whatever their state; the
    // approved part shows in the drag panel.
    m_grid->clearSummaries();
    m_grid->setSummary(
        ColState, ColumnSummary::fixed(S("共 ") + QString::number(m_model->rowCount()) + S(" 条")));
    m_grid->setSummary(ColFee, ColumnSummary::fixed(S("￥") + FooterGrid::groupedText(total, 2)));
    m_grid->refreshFooter();
    UpdatePanel();
    return true;
}

int TfrmApprove::rowCount() const {
    return m_model->rowCount();
}

qint64 TfrmApprove::rowId(int row) const {
    return m_model->item(row, ColID)->text().toLongLong();
}

// -1 when the cell holds no StateTexts entry; such a row is neither summed nor written.
int TfrmApprove::stateOf(int row) const {
    return int(StateTexts.indexOf(m_model->item(row, ColState)->text()));
}

// A row beyond m_fees gives a default Money through QList::value.
Money TfrmApprove::feeOf(int row) const {
    return m_fees.value(row);
}

// Goes through the combo box so its handler updates the cell and the panel as a user's choice
// would; a row without a combo is left as it is.
void TfrmApprove::SetState(int row, int state) {
    if (auto* box = qobject_cast<QComboBox*>(m_grid->indexWidget(m_model->index(row, ColState))))
        box->setCurrentIndex(state);
}

void TfrmApprove::SetRemark(int row, const QString& remark) {
    m_model->item(row, ColRemark)->setText(remark);
}

void TfrmApprove::UpdatePanel() {
    Money approved;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (stateOf(row) == 1)
            approved += feeOf(row);
    m_panel->setText(S("金额:") + QString::asprintf("%8.2f", approved.toDouble()));
    m_panel->adjustSize();
}

bool TfrmApprove::btnOKClick() {
    UpdatePanel();
    TfrmSign sign(this);
    // A cancelled signature writes nothing and keeps the dialog open with every choice intact.
    if (ModalRunner::exec(sign) != QDialog::Accepted)
        return false;
    QList<TransportRules::Decision> decisions;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const int state = stateOf(row);
        // Rows left at 新增 are not sent, so those claims stay undecided.
        if (state == 1 || state == 2)
            decisions.append({rowId(row), state, m_model->item(row, ColRemark)->text()});
    }
    const TransportRules::DecisionOutcome outcome =
        TransportRules::WriteDecisions(m_dm, decisions, sign.signer());
    // Reloading resets every row to 新增, so the clerk sees only what is still open.
    if (outcome == TransportRules::DecisionOutcome::DecidedMeanwhile) {
        // The list shows what is still undecided; the clerk decides again.
        Prompt::warning(TransportRules::DecidedMeanwhileText);
        LoadClaims();
        return false;
    }
    // On any other failure the dialog stays open with the chosen states and remarks.
    if (outcome != TransportRules::DecisionOutcome::Written) {
        Prompt::warning(S("数据保存失败!"));
        return false;
    }
    // The transport list, when open, is refreshed before the dialog closes.
    if (QWidget* list = frmMain ? frmMain->GetTransport() : nullptr)
        ChildWindows::invoke(list, S("Refresh"), {});
    accept();
    return true;
}
