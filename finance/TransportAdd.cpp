/*
 * Runs a dialog that enters expense claims one after another. The constructor lays out the fields
 * and fills the type tree, the unit list and the handler list from the database. It then resets
 * the form with a drawn number. The type field is read-only and is set only through a popup tree:
 * a click on a node, or Enter, Return or Escape in the tree, passes the current node to
 * ChooseType, which keeps its ID in m_typeId. On 确定, btnOKClick gathers the fields into a
 * TransportRules::Claim and lets TransportRules check and insert it. It then resets the form for
 * the next claim and asks the main window's transport list to refresh.
 */
#include "finance/TransportAdd.h"

#include "core/platform/Clock.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/ChildWindows.h"
#include "core/shell/Main.h"
#include "core/widgets/TextInput.h"
#include "finance/TransportRules.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Converts this file's UTF-8 literals, which hold Chinese text, into QString.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Appended to the text of every node that is not a root in buildTree; ChooseType strips it again
// before showing the name.
const QString ExpenseMark = S("【支出】");

// Replaces the box's items with column 0 of each returned row. Clearing first keeps a refill from
// adding to the old items, and a failed query leaves the box empty.
void fillFrom(TdmPublic& dm, QComboBox* box, const QString& statement) {
    box->clear();
    DataQuery query(dm.acnDB);
    if (TdmPublic::ExecQuery(query, statement, {}, 1)) {
        for (; !query.eof(); query.next())
            box->addItem(query.text(0));
    }
}

} // namespace

TfrmTransportAdd::TfrmTransportAdd(QWidget* parent) : QDialog(parent), m_dm(*dmPublic) {
    setObjectName(S("frmTransportAdd"));
    setWindowTitle(S("增加报销费用记录"));
    edtNo = new QLineEdit;
    edtNo->setObjectName(S("edtNo"));
    edtNo->setMaxLength(50);
    dtpDate = new QDateEdit;
    dtpDate->setObjectName(S("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(S("yyyy-M-d"));
    edtType = new QLineEdit;
    edtType->setObjectName(S("edtType"));
    edtType->setReadOnly(true);
    btnType = new QToolButton;
    btnType->setText(S("▼"));
    cbbKind = new QComboBox;
    cbbKind->setObjectName(S("cbbKind"));
    cbbKind->addItems({S("内部费用"), S("外部费用")});
    cbbUnit = new QComboBox;
    cbbUnit->setObjectName(S("cbbUnit"));
    cbbUnit->setEditable(true);
    cbbUnit->setInsertPolicy(QComboBox::NoInsert);
    cbbUnit->lineEdit()->setMaxLength(50);
    cbbMan = new QComboBox;
    cbbMan->setObjectName(S("cbbMan"));
    cbbMan->setEditable(true);
    cbbMan->setInsertPolicy(QComboBox::NoInsert);
    cbbMan->lineEdit()->setMaxLength(50);
    edtDesc = new QLineEdit;
    edtDesc->setObjectName(S("edtDesc"));
    edtDesc->setMaxLength(255);
    edtFee = new QLineEdit;
    edtFee->setObjectName(S("edtFee"));
    edtFee->setMaxLength(30);
    // Parented to the dialog but flagged as a popup, so it shows as its own window over the form
    // and closes when the user clicks elsewhere.
    tvType = new QTreeWidget(this);
    tvType->setObjectName(S("tvType"));
    tvType->setHeaderHidden(true);
    tvType->setWindowFlags(Qt::Popup);
    // The filter lets keys in the tree choose a node and close the tree; see eventFilter.
    tvType->installEventFilter(this);
    connect(tvType, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        tvType->hide();
        ChooseType(node);
    });
    connect(btnType, &QToolButton::clicked, this, [this] { dropTree(); });

    auto* typeRow = new QHBoxLayout;
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->addWidget(edtType);
    typeRow->addWidget(btnType);
    auto* typeBox = new QWidget;
    typeBox->setLayout(typeRow);
    auto* grid = new QGridLayout;
    const QList<QPair<const char*, QWidget*>> fields{
        {"编    号：", edtNo},   {"日    期：", dtpDate}, {"费用类型：", typeBox},
        {"费用分类：", cbbKind}, {"单    位：", cbbUnit}, {"经 手 人：", cbbMan},
        {"描    述：", edtDesc}, {"金    额：", edtFee}};
    for (int row = 0; row < fields.size(); ++row) {
        grid->addWidget(new QLabel(S(fields[row].first)), row, 0);
        grid->addWidget(fields[row].second, row, 1);
    }
    // Only these fields move focus on Enter; the read-only type field and its button are left out.
    for (QWidget* field : {static_cast<QWidget*>(edtNo), static_cast<QWidget*>(dtpDate),
                           static_cast<QWidget*>(cbbKind), static_cast<QWidget*>(cbbUnit),
                           static_cast<QWidget*>(cbbMan), static_cast<QWidget*>(edtDesc),
                           static_cast<QWidget*>(edtFee)})
        field->installEventFilter(this);
    btnOK = new QPushButton(S("确定"));
    btnOK->setObjectName(S("btnOK"));
    btnCancel = new QPushButton(S("取消"));
    btnCancel->setObjectName(S("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the kinds were added, so adding them did not call fillUnits; the constructor
    // calls it itself below.
    connect(cbbKind, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { fillUnits(); });

    // The order matters: the unit list depends on the kind already shown, and resetForNew clears
    // the unit and handler selections that the fills leave behind.
    buildTree();
    fillUnits();
    fillFrom(m_dm, cbbMan, S("SELECT ManName FROM tabMan ORDER BY ManID ASC"));
    resetForNew();
    resize(420, 320);
}

void TfrmTransportAdd::buildTree() {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ID, pID, EarningName, Remark FROM tabEarningType WHERE "
                                "mFlag IN (2, 0) ORDER BY ID ASC"),
                              {}, 1))
        return;
    // Uses two passes. First every node is keyed by its trimmed ID, then each child is attached,
    // so a child read before its parent still finds it. A parent may itself be a child, which
    // gives deeper levels.
    QHash<QString, QTreeWidgetItem*> nodes;
    QList<QPair<QString, QTreeWidgetItem*>> children;
    for (; !query.eof(); query.next()) {
        const QString id = query.text(0).trimmed();
        const QString parent = query.text(1).trimmed();
        auto* node = new QTreeWidgetItem;
        node->setData(0, Qt::UserRole, id);
        nodes.insert(id, node);
        // A parent ID of "-1" marks a root; only roots go to the top level, and they carry no
        // ExpenseMark.
        if (parent == S("-1")) {
            node->setText(0, query.text(2));
            tvType->addTopLevelItem(node);
        } else {
            node->setText(0, query.text(2) + ExpenseMark);
            children.append({parent, node});
        }
    }
    // A child whose parent ID is not among the selected rows has no place in the tree and is
    // deleted. If two rows share an ID, the later one holds the hash entry and receives the
    // children.
    for (const auto& [parent, node] : children) {
        if (QTreeWidgetItem* owner = nodes.value(parent))
            owner->addChild(node);
        else
            delete node;
    }
    // Only the first root is selected and expanded, so the popup opens on it.
    if (QTreeWidgetItem* root = tvType->topLevelItem(0)) {
        tvType->setCurrentItem(root);
        root->setExpanded(true);
    }
}

QTreeWidgetItem* TfrmTransportAdd::typeNode(const QString& id) const {
    // Walks every node at every depth and returns the first whose stored ID equals id exactly. IDs
    // were stored trimmed, so a padded id finds nothing.
    for (QTreeWidgetItemIterator it(tvType); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == id)
            return *it;
    }
    return nullptr;
}

void TfrmTransportAdd::dropTree() {
    // Opens the tree just below the type field's left edge, as wide as the field but at least 240
    // pixels. For example, a 180-pixel field gives a 240 by 240 popup.
    const QPoint below = edtType->mapToGlobal(QPoint(0, edtType->height()));
    tvType->setGeometry(QRect(below, QSize(qMax(edtType->width(), 240), 240)));
    tvType->show();
    tvType->setFocus();
}

void TfrmTransportAdd::ChooseType(QTreeWidgetItem* node) {
    // A root has no parent, so choosing one clears the type just as no node does; CheckClaim then
    // refuses the claim because its type is empty.
    if (!node || !node->parent()) {
        m_typeId.clear();
        edtType->clear();
        return;
    }
    m_typeId = node->data(0, Qt::UserRole).toString();
    QString name = node->text(0);
    if (name.endsWith(ExpenseMark))
        name.chop(ExpenseMark.size());
    edtType->setText(name);
}

void TfrmTransportAdd::SetKind(int kind) {
    // Any kind other than 1 selects internal. When the index actually changes, the connected
    // signal refills the units.
    cbbKind->setCurrentIndex(kind == 1 ? 1 : 0);
}

// Index 1 lists clients and anything else lists organisations. No unit is selected afterwards, so
// the user picks one or types one.
void TfrmTransportAdd::fillUnits() {
    fillFrom(m_dm, cbbUnit,
             cbbKind->currentIndex() == 1 ? S("SELECT ClientName FROM tabClient ORDER BY ID ASC")
                                          : S("SELECT OrgName FROM TabOrg ORDER BY OrgID ASC"));
    cbbUnit->setCurrentIndex(-1);
}

void TfrmTransportAdd::resetForNew() {
    // Each reset draws a new claim number for today. The kind and the chosen type stay as they
    // were, so a run of claims of one type needs no new choice.
    const QDate today = Clock::today();
    dtpDate->setDate(today);
    edtNo->setText(TransportRules::NewClaimNo(m_dm, today));
    cbbUnit->setCurrentIndex(-1);
    cbbUnit->setEditText(QString());
    cbbMan->setCurrentIndex(-1);
    cbbMan->setEditText(QString());
    edtDesc->clear();
    edtFee->setText(S("0"));
}

bool TfrmTransportAdd::btnOKClick() {
    // If TextInput::checkFields rejects the dialog's fields, the save stops before any claim is
    // built.
    if (!TextInput::checkFields(this))
        return false;
    TransportRules::Claim claim;
    claim.number = edtNo->text();
    claim.type = m_typeId;
    claim.external = cbbKind->currentIndex() == 1 ? 1 : 0;
    // The unit and handler combos are editable with NoInsert, so their current text may be a name
    // not in the list, and typing does not add it.
    claim.unit = cbbUnit->currentText();
    claim.date = dtpDate->date();
    claim.man = cbbMan->currentText();
    claim.description = edtDesc->text();
    claim.fee = edtFee->text();
    const TransportRules::ClaimRefusal refusal = TransportRules::CheckClaim(m_dm, claim);
    // The refused field gets focus: Number and Type go to their own fields, and any other refusal
    // (the fee) goes to the fee field.
    if (refusal.field != TransportRules::ClaimField::None) {
        Prompt::warning(refusal.text);
        switch (refusal.field) {
        case TransportRules::ClaimField::Number:
            edtNo->setFocus();
            break;
        case TransportRules::ClaimField::Type:
            edtType->setFocus();
            break;
        default:
            edtFee->setFocus();
            break;
        }
        return false;
    }
    const bool saved = TransportRules::SaveClaim(m_dm, claim);
    if (saved)
        resetForNew();
    else
        // What was typed stays for another try.
        Prompt::warning(S("数据保存失败!"));
    // The transport list is refreshed after every attempt that reached the save, whether it was
    // written or not. This happens only when the main window exists and returns a transport list.
    if (QWidget* list = frmMain ? frmMain->GetTransport() : nullptr)
        ChildWindows::invoke(list, S("Refresh"), {});
    return saved;
}

bool TfrmTransportAdd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // In the tree, Enter, Return and Escape all take the current node and close the popup, so
        // Escape does not keep the old type. Other keys return false so the tree handles them
        // itself, for example arrows moving the current node.
        if (watched == tvType) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                tvType->hide();
                ChooseType(tvType->currentItem());
                return true;
            }
            return false;
        }
        // In the form fields, Enter and Return move focus to the next field and are consumed, so
        // they never reach the dialog's own Enter handling that presses a default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
