#include "stock/PriceInPut.h"

#include "core/documents/ProductSearchKeys.h"
#include "core/pickers/ProductPickers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// An amount as the user would type it: 5, 5.5, 5.1234.
QString editText(Money value) {
    return DisplayFormat::format(S("0.####"), value);
}

} // namespace

TfrmPriceInPut::TfrmPriceInPut(TdmPublic& dm, PriceLineOwner* owner, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_owner(owner) {
    setWindowTitle(S("货存调价"));
    setObjectName(S("frmPriceInPut"));
    build();
    ClearLine();
    SetEditMode(false);
}

TfrmPriceInPut::~TfrmPriceInPut() = default;

void TfrmPriceInPut::build() {
    auto* form = new QFormLayout(this);
    auto* keys = new QHBoxLayout;
    searchField = ProductSearchKeys::build(this, keys);
    keys->addStretch();
    form->addRow(S("查找方式："), keys);

    pedtProduct = new DropDownEdit;
    pedtProduct->setObjectName(S("pedtProduct"));
    pedtProduct->setTypeAhead(false);
    pedtProduct->setPopupSize(QSize(480, 280));
    m_products = new TfmPopupTree(this);
    pedtProduct->setPicker(m_products);
    connect(pedtProduct, &DropDownEdit::popupOpening, this,
            [this] { m_products->LoadProducts(true, false); });
    connect(pedtProduct, &DropDownEdit::closedUp, this, [this](bool accepted) {
        if (accepted && !m_products->ID.isEmpty())
            TakeProduct(m_products->ID.toLongLong());
    });
    pedtProduct->lineEdit()->setMaxLength(255);
    pedtProduct->lineEdit()->installEventFilter(this);
    connect(pedtProduct->lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(pedtProduct->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_typed && !pedtProduct->isPopupVisible())
            FindProduct();
    });
    form->addRow(S("商品名称："), pedtProduct);

    // The amounts: digits and one point, four places at most.
    const QRegularExpression amountPattern(S("[0-9]*\\.?[0-9]{0,4}"));
    auto amount = [this, form, &amountPattern](const char* name, const char* caption,
                                               bool readOnly) {
        auto* edit = new QLineEdit;
        edit->setObjectName(S(name));
        edit->setReadOnly(readOnly);
        edit->setAlignment(Qt::AlignRight);
        edit->setValidator(new QRegularExpressionValidator(amountPattern, edit));
        edit->installEventFilter(this);
        form->addRow(S(caption), edit);
        return edit;
    };
    edtCurCost = amount("edtCurCost", "当前成本：", true);
    edtSellPrice = amount("edtSellPrice", "当前售价：", true);
    edtNewCost = amount("edtNewCost", "调节成本：", false);
    edtQuantity = amount("edtQuantity", "当前库存：", true);
    form->setRowVisible(edtQuantity, false);

    auto* modes = new QHBoxLayout;
    rbNew = new QRadioButton(S("新增"));
    rbChange = new QRadioButton(S("修改"));
    btnUp = new QToolButton;
    btnUp->setObjectName(S("btnUp"));
    btnUp->setArrowType(Qt::UpArrow);
    btnDown = new QToolButton;
    btnDown->setObjectName(S("btnDown"));
    btnDown->setArrowType(Qt::DownArrow);
    for (QWidget* w : std::initializer_list<QWidget*>{rbNew, rbChange, btnUp, btnDown})
        modes->addWidget(w);
    modes->insertStretch(2);
    form->addRow(S("选择模式："), modes);

    auto* buttons = new QDialogButtonBox;
    btnDelete = buttons->addButton(S("删除(&D)"), QDialogButtonBox::ResetRole);
    btnYes = buttons->addButton(S("确定(&S)"), QDialogButtonBox::ActionRole);
    btnClose = buttons->addButton(S("关闭(&C)"), QDialogButtonBox::RejectRole);
    for (QPushButton* button : {btnDelete, btnYes, btnClose})
        button->setAutoDefault(false);
    form->addRow(buttons);

    connect(rbChange, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_switching)
            SetEditMode(on);
    });
    connect(btnYes, &QPushButton::clicked, this, &TfrmPriceInPut::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmPriceInPut::btnDeleteClick);
    connect(btnUp, &QToolButton::clicked, this, [this] { moveRow(-1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { moveRow(1); });
}

void TfrmPriceInPut::setModeSilently(bool change) {
    m_switching = true;
    (change ? rbChange : rbNew)->setChecked(true);
    m_switching = false;
    btnUp->setVisible(change);
    btnDown->setVisible(change);
    btnDelete->setVisible(change);
    // A changed line keeps its product: only its new cost is the user's.
    pedtProduct->setEnabled(!change);
}

void TfrmPriceInPut::SetEditMode(bool change) {
    setModeSilently(change);
    m_change = change;
    if (!change || !m_owner || m_owner->LineCount() == 0) {
        setModeSilently(false);
        m_change = false;
        ClearLine();
        return;
    }
    // "修改" shows the bill's current line.
    ShowLineAt(std::clamp(m_owner->CurrentIndex(), 0, m_owner->LineCount() - 1));
}

void TfrmPriceInPut::ShowLineAt(int index) {
    if (!m_owner)
        return;
    m_index = index;
    m_owner->ShowLine(index);
    btnUp->setEnabled(index > 0);
    btnDown->setEnabled(index < m_owner->LineCount() - 1);
}

void TfrmPriceInPut::InitEdit(int index, const tabRecPriceControl& line) {
    m_index = index;
    m_line = line;
    m_change = true;
    setModeSilently(true);
    showLineValues();
}

void TfrmPriceInPut::showLineValues() {
    pedtProduct->setText(m_line.ProductName);
    edtCurCost->setText(editText(m_line.CurCost));
    edtSellPrice->setText(editText(m_line.SellPrice));
    edtNewCost->setText(editText(m_line.NewCost));
    edtQuantity->setText(editText(m_line.Quantity));
    m_typed = false;
}

void TfrmPriceInPut::ClearLine() {
    m_line = tabRecPriceControl{};
    pedtProduct->setText(QString());
    for (QLineEdit* edit : {edtCurCost, edtSellPrice, edtNewCost, edtQuantity})
        edit->clear();
    m_typed = false;
}

bool TfrmPriceInPut::TakeProduct(qint64 productId) {
    DataQuery query(m_dm.acnDB);
    // The quantity on hand is the running one the cost settling divides by.
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT p.ID, p.ProductNO, p.ProductName, p.specs, p.CUnit, "
                                "COALESCE(p.CostPrice, 0), COALESCE(p.SellPrice, 0), "
                                "COALESCE(v.SNumber, 0) FROM tabProduct p LEFT JOIN tabDuctValue "
                                "v ON v.ProductID = p.ID WHERE p.ID = ?"),
                              {productId}, 1) ||
        query.eof())
        return false;
    m_line.ProductID = query.integer(0);
    m_line.ProductNo = query.text(1);
    m_line.ProductName = query.text(2);
    m_line.Specs = query.text(3);
    m_line.Unit = query.text(4);
    m_line.CurCost = query.money(5);
    m_line.SellPrice = query.money(6);
    m_line.Quantity = query.money(7);
    m_line.NewCost = m_line.CurCost;
    showLineValues();
    return true;
}

void TfrmPriceInPut::FindProduct() {
    m_typed = false;
    const QString typed = pedtProduct->text().trimmed();
    if (typed.isEmpty())
        return;
    const QString field = ProductSearchKeys::column(searchField->checkedId());
    DataQuery query(m_dm.acnDB);
    QList<qint64> hits;
    if (TdmPublic::ExecQuery(
            query, S("SELECT ID FROM tabProduct WHERE ") + field + S(" = ? ORDER BY ID LIMIT 2"),
            {typed}, 1))
        for (; !query.eof(); query.next())
            hits << query.int64(0);
    query.close();
    if (hits.size() == 1 && TakeProduct(hits.first()))
        return;
    pedtProduct->showPopup();
}

void TfrmPriceInPut::btnYesClick() {
    if (m_line.ProductID <= 0) {
        pedtProduct->lineEdit()->setFocus();
        return;
    }
    const std::optional<Money> cost = Money::parse(edtNewCost->text().trimmed());
    if (!cost || cost->isNegative()) {
        Prompt::warning(S("调价不合法"));
        edtNewCost->setFocus();
        return;
    }
    m_line.NewCost = *cost;
    if (!m_owner)
        return;
    if (!m_change) {
        m_owner->AddLine(m_line);
        ClearLine();
        pedtProduct->lineEdit()->setFocus();
        return;
    }
    if (m_owner->ChangeLine(m_index, m_line))
        SetEditMode(false);
}

void TfrmPriceInPut::btnDeleteClick() {
    if (!m_change || !m_owner || !m_owner->DeleteLine(m_index))
        return;
    // The line before it is shown next; with none left the editor adds lines.
    if (m_index - 1 < 0 || m_owner->LineCount() == 0) {
        SetEditMode(false);
        return;
    }
    ShowLineAt(m_index - 1);
}

void TfrmPriceInPut::moveRow(int step) {
    if (!m_owner || !m_change)
        return;
    const int target = m_index + step;
    if (target < 0 || target >= m_owner->LineCount())
        return;
    ShowLineAt(target);
}

bool TfrmPriceInPut::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWidget*>(watched))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool inProduct = watched == pedtProduct->lineEdit();
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(inProduct && pedtProduct->isPopupVisible())) {
        if (inProduct && m_typed)
            FindProduct();
        focusNextPrevChild(true);
        return true;
    }
    if (key->key() == Qt::Key_Plus) {
        focusNextPrevChild(false);
        return true;
    }
    // The amounts take digits, the point and Backspace only.
    if (!inProduct && !key->text().isEmpty() && key->key() != Qt::Key_Backspace) {
        for (const QChar c : key->text())
            if (!c.isDigit() && c != QLatin1Char('.'))
                return true;
    }
    return QDialog::eventFilter(watched, event);
}
