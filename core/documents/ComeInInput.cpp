#include "core/documents/ComeInInput.h"

#include "core/ledger/LedgerSupport.h"
#include "core/pickers/ProductPickers.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A number with every decimal it has and no trailing zeros: 0.875 stays
// 0.875, 1 shows as 1. The editor never rounds what is stored.
QString plainText(double value) {
    QString text = QString::number(value, 'f', 6);
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == S("-0") ? S("0") : text;
}

QString plainText(Money value) {
    QString text = value.toString(4);
    while (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString escapeLike(QString text) {
    text.replace(QLatin1Char('\\'), S("\\\\"));
    text.replace(QLatin1Char('%'), S("\\%"));
    text.replace(QLatin1Char('_'), S("\\_"));
    return text;
}

QDate dateOf(const QString& text) {
    QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text.trimmed(), S("yyyy-M-d"));
    if (!date.isValid())
        date = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    return date;
}

const char* const LookupFields[] = {"ProductNo", "ProductName", "BarCode"};

} // namespace

const ComeInEditorMode& ComeInEditorModeOf(int mode) {
    static const QList<ComeInEditorMode> modes = [] {
        const QString purchase = S("进货记录编辑");
        const QString goods = S("商品记录编辑");
        return QList<ComeInEditorMode>{
            {1, purchase, true, false, true, false},
            {2, purchase, true, true, true, false},
            // The purchase return issues goods: like the other outgoing kinds
            // its batch is picked, and the quantity must fit what it has free.
            {3, S("进货退货记录编辑"), true, true, false, true},
            {4, goods, false, true, true, false},
            {7, goods, false, true, false, false},
            {8, goods, false, true, false, false},
            {9, goods, false, true, false, false},
            {11, goods, false, true, false, false},
        };
    }();
    for (const ComeInEditorMode& m : modes) {
        if (m.mode == mode)
            return m;
    }
    return modes[1];
}

TfrmComeInInput::TfrmComeInInput(TdmPublic& dm, ComeInLineOwner* owner, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_owner(owner), m_mode(ComeInEditorModeOf(2)) {
    setObjectName(S("frmComeInInput"));
    setWindowTitle(S("商品记录编辑"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    build();
    ClearLine();
    setModeRadio(false);
    btnUp->setVisible(false);
    btnDown->setVisible(false);
    btnDelete->setVisible(false);
}

TfrmComeInInput::~TfrmComeInInput() = default;

void TfrmComeInInput::build() {
    auto* grid = new QGridLayout(this);
    auto* fields = new QHBoxLayout;
    rgSearch = new QButtonGroup(this);
    const char* captions[] = {"编号", "名称", "助记码"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(S(captions[i]));
        rgSearch->addButton(radio, i);
        fields->addWidget(radio);
    }
    rgSearch->button(0)->setChecked(true);
    grid->addLayout(fields, 0, 1, 1, 3);

    pedtDuct = new DropDownEdit;
    pedtDuct->setObjectName(S("pedtDuct"));
    // A typed product is looked up when the edit is left, not while typing.
    pedtDuct->setTypeAhead(false);
    m_products = new TfmPopupTree(this);
    pedtDuct->setPicker(m_products);
    connect(pedtDuct, &DropDownEdit::popupOpening, this,
            [this] { m_products->LoadProducts(true, !m_placeId.isEmpty(), m_filter); });
    connect(pedtDuct, &DropDownEdit::closedUp, this, &TfrmComeInInput::productPicked);
    pedtDuct->lineEdit()->installEventFilter(this);
    connect(pedtDuct->lineEdit(), &QLineEdit::textEdited, this, [this] { m_picked = false; });
    connect(pedtDuct->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!m_picked && !pedtDuct->isPopupVisible() && !pedtDuct->text().trimmed().isEmpty())
            LookupProduct();
    });

    auto* numbers = new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), this);
    cbbUnit = new QComboBox;
    cbbUnit->setObjectName(S("cbbUnit"));
    connect(cbbUnit, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= m_units.size())
            return;
        cedtPrice->setText(plainText(m_units[index].Price));
        m_line.CUnit = m_units[index].Unit;
    });
    cedtPrice = new QLineEdit;
    cedtPrice->setObjectName(S("cedtPrice"));
    cedtPrice->setValidator(numbers);
    lblTaxRate = new QLabel(S("税率："));
    dxedtTaxRate = new QLineEdit;
    dxedtTaxRate->setObjectName(S("dxedtTaxRate"));
    dxedtTaxRate->setValidator(numbers);
    cedtNumber = new QLineEdit;
    cedtNumber->setObjectName(S("cedtNumber"));
    cedtNumber->setValidator(numbers);
    lblBatch = new QLabel(S("批次："));
    edtBatchNo = new QLineEdit;
    edtBatchNo->setObjectName(S("edtBatchNo"));
    edtBatchNo->setMaxLength(255);
    btnBatch = new QToolButton;
    btnBatch->setText(S("..."));
    connect(btnBatch, &QToolButton::clicked, this, &TfrmComeInInput::ChooseBatch);
    lblVildDate = new QLabel(S("有效期："));
    edtVildDate = new QDateEdit;
    edtVildDate->setObjectName(S("edtVildDate"));
    edtVildDate->setDisplayFormat(S("yyyy-M-d"));
    edtVildDate->setCalendarPopup(true);
    edtItemNo = new QLineEdit;
    edtItemNo->setMaxLength(255);
    edtItemNo->setVisible(false);

    auto row = [grid](int r, QWidget* label, QWidget* w) {
        grid->addWidget(label, r, 0);
        grid->addWidget(w, r, 1, 1, 3);
    };
    row(1, new QLabel(S("商品：")), pedtDuct);
    row(2, new QLabel(S("单位：")), cbbUnit);
    row(3, new QLabel(S("单价：")), cedtPrice);
    row(4, lblTaxRate, dxedtTaxRate);
    row(5, new QLabel(S("数量：")), cedtNumber);
    auto* batch = new QWidget;
    auto* batchLayout = new QHBoxLayout(batch);
    batchLayout->setContentsMargins(0, 0, 0, 0);
    batchLayout->addWidget(edtBatchNo);
    batchLayout->addWidget(btnBatch);
    row(6, lblBatch, batch);
    row(7, lblVildDate, edtVildDate);

    auto* modes = new QHBoxLayout;
    modes->addWidget(new QLabel(S("选择模式：")));
    rbNew = new QRadioButton(S("新增"));
    rbChange = new QRadioButton(S("修改"));
    modes->addWidget(rbNew);
    modes->addWidget(rbChange);
    connect(rbChange, &QRadioButton::toggled, this, [this](bool on) {
        if (m_armed)
            SetEditMode(on);
    });
    grid->addLayout(modes, 8, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    btnUp = new QToolButton;
    btnUp->setArrowType(Qt::UpArrow);
    btnDown = new QToolButton;
    btnDown->setArrowType(Qt::DownArrow);
    btnOK = new QPushButton(S("确定(&S)"));
    btnClose = new QPushButton(S("关闭(&C)"));
    btnDelete = new QPushButton(S("删除(&D)"));
    btnOK->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    btnDelete->setAutoDefault(false);
    for (QWidget* w : {static_cast<QWidget*>(btnUp), static_cast<QWidget*>(btnDown),
                       static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnDelete),
                       static_cast<QWidget*>(btnClose)})
        buttons->addWidget(w);
    grid->addLayout(buttons, 9, 0, 1, 4);
    connect(btnOK, &QPushButton::clicked, this, &TfrmComeInInput::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmComeInInput::btnDeleteClick);
    connect(btnUp, &QToolButton::clicked, this, [this] { moveRow(-1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { moveRow(1); });
    for (QWidget* w : {static_cast<QWidget*>(cbbUnit), static_cast<QWidget*>(cedtPrice),
                       static_cast<QWidget*>(dxedtTaxRate), static_cast<QWidget*>(cedtNumber)})
        w->installEventFilter(this);
}

void TfrmComeInInput::setModeRadio(bool change) {
    const bool armed = m_armed;
    m_armed = false;
    (change ? rbChange : rbNew)->setChecked(true);
    m_armed = armed;
}

PickerFilter TfrmComeInInput::stockedFilter() const {
    PickerFilter filter;
    if (!m_placeId.isEmpty())
        filter.whereListed(S("ID"), S("tabStorage"), S("ProductID"), S("PlaceID"),
                           LedgerSupport::idValue(m_placeId));
    return filter;
}

void TfrmComeInInput::InitNew(const QString& placeId, int mode) {
    m_change = false;
    m_picked = false;
    m_placeId = placeId;
    m_filter = PickerFilter{};
    ArrangeForMode(mode);
    setWindowTitle(m_mode.caption);
    ClearLine();
    setModeRadio(false);
    btnUp->setVisible(false);
    btnDown->setVisible(false);
    btnDelete->setVisible(false);
    // From here on the mode radio acts.
    m_armed = true;
}

void TfrmComeInInput::ArrangeForMode(int mode) {
    m_mode = ComeInEditorModeOf(mode);
    lblTaxRate->setVisible(m_mode.taxShown);
    dxedtTaxRate->setVisible(m_mode.taxShown);
    for (QWidget* w : {static_cast<QWidget*>(lblBatch), static_cast<QWidget*>(edtBatchNo),
                       static_cast<QWidget*>(btnBatch), static_cast<QWidget*>(lblVildDate),
                       static_cast<QWidget*>(edtVildDate)})
        w->setVisible(m_mode.batchShown);
    edtBatchNo->setReadOnly(!m_mode.batchTyped);
    adjustSize();
}

void TfrmComeInInput::ClearLine() {
    pedtDuct->setText(QString());
    cedtPrice->setText(S("0"));
    cedtNumber->setText(S("1"));
    dxedtTaxRate->setText(S("0"));
    edtBatchNo->clear();
    edtItemNo->clear();
    m_line = tagComeInSub{};
    m_line.EditState = LineState::New;
    edtVildDate->setDate(QDate::currentDate());
    m_line.ValidDate = QDate::currentDate().toString(S("yyyy-M-d"));
    m_units.clear();
    cbbUnit->clear();
    m_picked = false;
    m_row = -1;
}

void TfrmComeInInput::InitEdit(int row, const tagComeInSub& line) {
    m_change = true;
    m_picked = true;
    m_row = row;
    m_line = line;
    showProductText();
    // The product's base unit at its cost price, the line's unit chosen.
    m_units.clear();
    cbbUnit->clear();
    DataQuery query(m_dm.acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT CUnit, CostPrice FROM tabProduct WHERE ID = ?"),
                             {LedgerSupport::idValue(line.ProductID)}, 1) &&
        !query.eof())
        m_units.append({query.text(0), query.money(1).toDouble(), 1});
    for (const PriceRec& unit : m_units)
        cbbUnit->addItem(unit.Unit);
    cbbUnit->setCurrentIndex(cbbUnit->findText(line.CUnit));
    cedtPrice->setText(plainText(line.Price));
    dxedtTaxRate->setText(plainText(line.TaxRate * 100));
    cedtNumber->setText(plainText(line.Quantity));
    edtBatchNo->setText(line.cBatch);
    const QDate valid = dateOf(line.ValidDate);
    if (valid.isValid())
        edtVildDate->setDate(valid);
    edtItemNo->setText(line.itemNo);
    setModeRadio(true);
    btnUp->setVisible(true);
    btnDown->setVisible(true);
    btnDelete->setVisible(true);
}

void TfrmComeInInput::showProductText() {
    pedtDuct->setText(m_line.specs.isEmpty()
                          ? m_line.ProductName
                          : m_line.ProductName + S(" (") + m_line.specs + S(")"));
}

void TfrmComeInInput::productPicked(bool accepted) {
    if (!accepted || m_products->ID.isEmpty())
        return;
    TakeDropDownProduct({m_products->ID, m_products->ProductName, m_products->ProductNO,
                         m_products->CUnit, m_products->Specs, m_products->CostPrice});
}

void TfrmComeInInput::TakeDropDownProduct(const FoundProduct& product) {
    if (product.id != m_line.ProductID) {
        // Another product: the old source line, document and batch no longer apply.
        m_line.PriorSubID = S("-1");
        m_line.PriorNo.clear();
        m_line.batrefID = S("-1");
    }
    m_line.ProductID = product.id;
    m_line.ProductNO = product.number;
    m_line.ProductName = product.name;
    m_line.CUnit = product.unit;
    m_line.specs = product.specs;
    cedtPrice->setText(plainText(product.costPrice));
    showProductText();
    BuildUnitList();
    m_picked = true;
}

void TfrmComeInInput::TakeFoundProduct(const FoundProduct& product) {
    m_line.ProductID = product.id;
    m_line.ProductName = product.name;
    m_line.ProductNO = product.number;
    m_line.CUnit = product.unit;
    m_line.specs = product.specs;
    m_line.Price = product.costPrice;
    if (!m_change)
        cedtPrice->setText(plainText(product.costPrice));
    showProductText();
    BuildUnitList();
    m_picked = true;
}

void TfrmComeInInput::LookupProduct() {
    const QString typed = pedtDuct->text().trimmed();
    if (typed.isEmpty())
        return;
    const int field = std::clamp(rgSearch->checkedId(), 0, 2);
    const QString column = S(LookupFields[field]);
    QString statement = S("SELECT p.ID, p.ProductName, p.ProductNo, p.CostPrice, p.CUnit, "
                          "p.specs, p.BarCode FROM tabProduct p ");
    QVariantList values;
    if (!m_placeId.isEmpty()) {
        statement += S("JOIN tabStorage s ON s.ProductID = p.ID AND s.PlaceID = ? ");
        values << LedgerSupport::idValue(m_placeId);
    }
    statement += S("WHERE p.") + column + S(" LIKE ? ESCAPE '\\' ORDER BY p.ID");
    values << QVariant(escapeLike(typed) + S("%"));
    m_filter = stockedFilter();
    m_filter.where(column, PickerCompare::StartsWith, typed);

    QList<FoundProduct> found;
    QStringList keys;
    DataQuery query(m_dm.acnDB);
    if (TdmPublic::ExecQuery(query, statement, values, 1)) {
        for (; !query.eof(); query.next()) {
            found.append({query.text(0), query.text(1), query.text(2), query.text(4), query.text(5),
                          query.money(3)});
            keys << (field == 0 ? query.text(2) : field == 1 ? query.text(1) : query.text(6));
        }
    }
    if (found.size() == 1) {
        TakeFoundProduct(found.first());
        return;
    }
    if (found.isEmpty()) {
        // Nothing begins so: the whole stocked list, to choose from.
        m_filter = stockedFilter();
        pedtDuct->showPopup();
        return;
    }
    const qsizetype exact = keys.indexOf(typed);
    if (exact >= 0) {
        TakeFoundProduct(found[exact]);
        return;
    }
    pedtDuct->showPopup();
}

void TfrmComeInInput::BuildUnitList() {
    m_units.clear();
    cbbUnit->clear();
    if (!IsNumberText(cedtPrice->text()))
        cedtPrice->setText(S("0"));
    m_units.append({m_line.CUnit, cedtPrice->text().toDouble(), 1});
    cbbUnit->addItem(m_line.CUnit);
    cbbUnit->setCurrentIndex(0);
}

void TfrmComeInInput::SetEditMode(bool change) {
    setModeRadio(change);
    btnUp->setVisible(change);
    btnDown->setVisible(change);
    btnDelete->setVisible(change);
    if (!change) {
        m_change = false;
        ClearLine();
        return;
    }
    m_change = true;
    ShowRow(std::max(0, m_row));
}

void TfrmComeInInput::ShowRow(int row) {
    if (!m_owner)
        return;
    if (row < 0 || row >= m_owner->LineCount()) {
        showNeighbours({});
        return;
    }
    const ComeInLineOwner::Neighbours neighbours = m_owner->ShowLine(row);
    InitEdit(row, m_owner->LineOfRow(row));
    showNeighbours(neighbours);
}

void TfrmComeInInput::showNeighbours(ComeInLineOwner::Neighbours neighbours) {
    btnUp->setEnabled(neighbours.prior);
    btnDown->setEnabled(neighbours.next);
}

void TfrmComeInInput::moveRow(int step) {
    if (!m_owner)
        return;
    const int target = m_row + step;
    if (target < 0 || target > m_owner->LineCount() - 1)
        return;
    ShowRow(target);
}

bool TfrmComeInInput::refuse(const QString& text, QWidget* focus) {
    Prompt::warning(text);
    if (focus)
        focus->setFocus();
    return false;
}

bool TfrmComeInInput::ValidateLine() {
    if (m_line.ProductID.isEmpty())
        return refuse(S("请选择要进货的商品!"), pedtDuct);
    if (m_mode.batchShown && edtBatchNo->text().trimmed().isEmpty())
        return refuse(S("商品的批次不能为空!"), edtBatchNo);
    if (m_owner) {
        const int other = m_owner->FindProduct(m_line.ProductID);
        if (other >= 0 && (!m_change || other != m_row)) {
            if (Prompt::askYesNo(S("已有相同的商品，是否要修改原商品的进货数量?"),
                                 Prompt::DefaultTitle, PromptIcon::Warning)) {
                setModeRadio(true);
                btnUp->setVisible(true);
                btnDown->setVisible(true);
                btnDelete->setVisible(true);
                m_change = true;
                ShowRow(other);
                cedtNumber->setFocus();
            } else {
                pedtDuct->setFocus();
            }
            return false;
        }
    }
    if (!IsNumberText(cedtPrice->text(), true))
        return refuse(S("无效的成本价!"), cedtPrice);
    if (!IsNumberText(cedtNumber->text(), true))
        return refuse(S("无效的进货数量!"), cedtNumber);
    return true;
}

void TfrmComeInInput::btnOKClick() {
    if (!ValidateLine())
        return;
    const double rate =
        IsNumberText(dxedtTaxRate->text(), true) ? dxedtTaxRate->text().toDouble() : 0.0;
    m_line.Price = Money::parse(cedtPrice->text()).value_or(Money());
    m_line.Quantity = cedtNumber->text().toDouble();
    m_line.TaxRate = rate / 100.0;
    m_line.Money = ComeInLineAmount(m_line.Price, m_line.Quantity, m_line.TaxRate);
    m_line.cBatch = edtBatchNo->text();
    m_line.ValidDate = edtVildDate->date().toString(S("yyyy-M-d"));
    m_line.itemNo = edtItemNo->text();
    const int unit = cbbUnit->currentIndex();
    m_line.UnitRate = unit >= 0 && unit < m_units.size() ? m_units[unit].Rate : 1.0;
    const bool adding = rbNew->isChecked();

    if (m_mode.checksBatchFree && !m_line.cBatch.trimmed().isEmpty()) {
        DataQuery query(m_dm.acnDB);
        double free = 0;
        if (TdmPublic::ExecQuery(query,
                                 S("SELECT SNumber - batrefNum FROM TabStoreDuct WHERE ID = ?"),
                                 {LedgerSupport::idValue(m_line.batrefID)}, 1) &&
            !query.eof())
            free = query.money(0).toDouble();
        if (m_line.Quantity > free + 1e-9) {
            Prompt::warning(S("批号：") + m_line.cBatch + S("可用数量为:") + plainText(free) +
                            S("不足出库") + plainText(m_line.Quantity));
            return;
        }
    }
    if (m_owner) {
        if (adding) {
            if (m_owner->AddLine(m_line))
                ClearLine();
        } else {
            m_owner->ChangeLine(m_row, m_line);
        }
    }
    pedtDuct->setFocus();
}

void TfrmComeInInput::btnDeleteClick() {
    if (!m_change || !m_owner || m_row < 0)
        return;
    // Every owner can delete a line, so the button deletes in every mode.
    m_owner->DeleteLine(m_row);
    const int row = m_row - 1;
    if (row < 0) {
        if (m_owner->LineCount() > 0) {
            ShowRow(0);
            return;
        }
        SetEditMode(false);
        return;
    }
    ShowRow(row);
}

void TfrmComeInInput::ChooseBatch() {
    if (m_line.ProductID.isEmpty()) {
        Prompt::warning(S("请选则商品!"));
        pedtDuct->setFocus();
        return;
    }
    TfrmSalePrompt prompt(this);
    std::optional<int> place;
    if (!m_placeId.isEmpty())
        place = m_placeId.toInt();
    if (!prompt.ShowPickList(6, m_line.ProductID, place))
        return;
    if (ModalRunner::exec(prompt) != QDialog::Accepted || prompt.SelID.isEmpty())
        return;
    m_line.batrefID = prompt.SelID;
    m_line.PriorSubID = prompt.SelID;
    edtBatchNo->setText(prompt.SelNo);
    cedtPrice->setText(plainText(prompt.SelPrice));
    dxedtTaxRate->setText(plainText(prompt.SelTaxRate * 100));
    const QDate valid = dateOf(prompt.SelBatDate);
    if (valid.isValid())
        edtVildDate->setDate(valid);
}

bool TfrmComeInInput::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plus = key->key() == Qt::Key_Plus;
        if (watched == pedtDuct->lineEdit() && pedtDuct->isPopupVisible())
            return QDialog::eventFilter(watched, event);
        if (enter || plus) {
            if (enter && watched == pedtDuct->lineEdit() && !m_picked &&
                !pedtDuct->text().trimmed().isEmpty())
                LookupProduct();
            focusNextPrevChild(enter);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
