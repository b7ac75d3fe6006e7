#include "stock/RecPrdtInput.h"

#include "core/ledger/LedgerSupport.h"
#include "core/pickers/ProductPickers.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A stored value with every decimal it has: 1.125 stays 1.125, 2 shows as 2.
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

const char* const KeyFields[] = {"ProductNO", "ProductName", "BarCode"};

} // namespace

TfrmRecPrdtInput::TfrmRecPrdtInput(TdmPublic& dm, RecPrdtLineOwner* owner, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_owner(owner) {
    setWindowTitle(S("组装记录编辑"));
    setObjectName(S("frmRecPrdtInput"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    build();
    loadPlaces();
    ClearLine();
    SetEditMode(false);
}

TfrmRecPrdtInput::~TfrmRecPrdtInput() = default;

void TfrmRecPrdtInput::build() {
    auto* grid = new QGridLayout(this);
    auto* keys = new QHBoxLayout;
    searchField = new QButtonGroup(this);
    const char* captions[] = {"编号", "名称", "助记码"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(S(captions[i]));
        searchField->addButton(radio, i);
        keys->addWidget(radio);
    }
    searchField->button(0)->setChecked(true);
    grid->addLayout(keys, 0, 0, 1, 4);

    cbPlace = new QComboBox;
    cbPlace->setObjectName(S("cbPlace"));
    pedtDuct = new DropDownEdit;
    pedtDuct->setObjectName(S("pedtDuct"));
    m_products = new TfmPopupTree(this);
    pedtDuct->setPicker(m_products);
    connect(pedtDuct, &DropDownEdit::popupOpening, this, &TfrmRecPrdtInput::loadDropDown);
    connect(pedtDuct, &DropDownEdit::closedUp, this, &TfrmRecPrdtInput::productPicked);
    pedtDuct->lineEdit()->installEventFilter(this);
    connect(pedtDuct->lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(pedtDuct->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_typed && !pedtDuct->isPopupVisible())
            FindProduct();
    });
    cbbUnit = new QComboBox;
    cbbUnit->setObjectName(S("cbbUnit"));
    connect(cbbUnit, &QComboBox::activated, this, [this](int index) {
        cedtPrice->setText(cbbUnit->itemData(index).toString());
        m_line.CUnit = cbbUnit->itemText(index);
    });
    cedtPrice = new QLineEdit;
    cedtPrice->setObjectName(S("cedtPrice"));
    cedtPrice->setValidator(
        new QRegularExpressionValidator(QRegularExpression(S("[0-9]*\\.?[0-9]{0,6}")), cedtPrice));
    cedtNumber = new QLineEdit;
    cedtNumber->setObjectName(S("cedtNumber"));
    // Digits, "." and backspace only; the confirmation checks the rest.
    cedtNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), cedtNumber));

    auto row = [grid](int r, const char* label, QWidget* w) {
        grid->addWidget(new QLabel(S(label)), r, 0);
        grid->addWidget(w, r, 1, 1, 3);
    };
    row(1, "仓库：", cbPlace);
    row(2, "商品：", pedtDuct);
    row(3, "单位：", cbbUnit);
    row(4, "单价：", cedtPrice);
    row(5, "数量：", cedtNumber);

    auto* buttons = new QHBoxLayout;
    btnUp = new QToolButton;
    btnUp->setArrowType(Qt::UpArrow);
    btnDown = new QToolButton;
    btnDown->setArrowType(Qt::DownArrow);
    btnYes = new QPushButton(S("确定(&S)"));
    btnClose = new QPushButton(S("关闭(&C)"));
    btnYes->setAutoDefault(false);
    buttons->addWidget(btnUp);
    buttons->addWidget(btnDown);
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnClose);
    grid->addLayout(buttons, 6, 0, 1, 4);

    auto* modes = new QHBoxLayout;
    modes->addWidget(new QLabel(S("选择模式：")));
    rbNew = new QRadioButton(S("新增"));
    rbChange = new QRadioButton(S("修改"));
    rbNew->setChecked(true);
    modes->addWidget(rbNew);
    modes->addWidget(rbChange);
    btnDelete = new QPushButton(S("删除(&D)"));
    modes->addStretch();
    modes->addWidget(btnDelete);
    grid->addLayout(modes, 7, 0, 1, 4);
    connect(rbChange, &QRadioButton::toggled, this, [this](bool on) {
        if (m_shown)
            SetEditMode(on);
    });
    connect(btnYes, &QPushButton::clicked, this, &TfrmRecPrdtInput::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmRecPrdtInput::btnDeleteClick);
    connect(btnUp, &QToolButton::clicked, this, [this] { moveRow(-1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { moveRow(1); });
    for (QWidget* w : {static_cast<QWidget*>(cbPlace), static_cast<QWidget*>(cbbUnit),
                       static_cast<QWidget*>(cedtPrice), static_cast<QWidget*>(cedtNumber)})
        w->installEventFilter(this);
}

void TfrmRecPrdtInput::loadPlaces() {
    const QSignalBlocker block(cbPlace);
    cbPlace->clear();
    DataQuery query(m_dm.acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            cbPlace->addItem(query.text(1), query.text(0));
}

void TfrmRecPrdtInput::InitNew(int kind, const QString& placeId) {
    Q_UNUSED(kind); // the assembly bill is the only kind there is
    setWindowTitle(S("组装记录编辑"));
    m_placeId = placeId;
    m_prefix.clear();
    cbPlace->setCurrentIndex(cbPlace->findData(placeId));
    cbPlace->setEnabled(false);
    m_shown = true;
    SetEditMode(false);
}

void TfrmRecPrdtInput::InitEdit(int row, const tagRecPrdt& line) {
    m_change = true;
    m_picked = true;
    m_row = row;
    m_line = line;
    cbPlace->setCurrentIndex(cbPlace->findData(line.PlaceID.isEmpty() ? m_placeId : line.PlaceID));
    pedtDuct->setText(line.ProductName);
    m_typed = false;
    // The unit list holds the product's base unit at its current cost price.
    Money price = line.Uprice;
    DataQuery query(m_dm.acnDB);
    QString unit = line.CUnit;
    if (TdmPublic::ExecQuery(query, S("SELECT CUnit, CostPrice FROM tabProduct WHERE ID = ?"),
                             {LedgerSupport::idValue(line.ProductID)}, 1) &&
        !query.eof()) {
        unit = query.text(0);
        price = query.money(1);
    }
    cbbUnit->clear();
    cbbUnit->addItem(unit, plainText(price));
    cbbUnit->setCurrentIndex(std::max(0, cbbUnit->findText(line.CUnit)));
    cedtPrice->setText(plainText(line.Uprice));
    cedtNumber->setText(plainText(Money::fromDouble(line.Quantity)));
    const bool wasShown = m_shown;
    m_shown = false;
    rbChange->setChecked(true);
    m_shown = wasShown;
    btnUp->setVisible(true);
    btnDown->setVisible(true);
    btnDelete->setVisible(true);
}

void TfrmRecPrdtInput::SetEditMode(bool change) {
    btnUp->setVisible(change);
    btnDown->setVisible(change);
    btnDelete->setVisible(change);
    {
        const bool wasShown = m_shown;
        m_shown = false;
        (change ? rbChange : rbNew)->setChecked(true);
        m_shown = wasShown;
    }
    if (!change) {
        m_change = false;
        ClearLine();
        return;
    }
    if (m_owner && m_shown && m_owner->LineCount() > 0) {
        m_row = std::max(0, m_row);
        showNeighbours(m_owner->ShowLine(m_row));
    }
}

void TfrmRecPrdtInput::ClearLine() {
    pedtDuct->setText(QString());
    cedtPrice->setText(S("0"));
    cedtNumber->setText(S("0"));
    cbbUnit->clear();
    m_line = tagRecPrdt{};
    m_picked = false;
    m_typed = false;
    m_row = -1;
}

void TfrmRecPrdtInput::loadDropDown() {
    if (m_placeId.isEmpty())
        return;
    PickerFilter filter;
    filter.whereListed(S("ID"), S("tabStorage"), S("ProductID"), S("PlaceID"),
                       LedgerSupport::idValue(m_placeId));
    if (!m_prefix.isEmpty())
        filter.where(S(KeyFields[std::clamp(searchField->checkedId(), 0, 2)]),
                     PickerCompare::StartsWith, m_prefix);
    m_products->LoadProducts(true, true, filter);
}

void TfrmRecPrdtInput::productPicked(bool accepted) {
    if (!accepted || m_products->ID.isEmpty())
        return;
    TakeProduct(m_products->ID, m_products->ProductNO, m_products->ProductName, m_products->Specs,
                m_products->CUnit, m_products->CostPrice);
}

void TfrmRecPrdtInput::TakeProduct(const QString& id, const QString& number, const QString& name,
                                   const QString& specs, const QString& unit, Money costPrice) {
    m_line.ProductID = id;
    m_line.ProductNO = number;
    m_line.ProductName = name;
    m_line.specs = specs;
    m_line.CUnit = unit;
    m_line.Uprice = costPrice;
    pedtDuct->setText(name);
    cedtPrice->setText(plainText(costPrice));
    rebuildUnits(costPrice);
    m_picked = true;
    m_typed = false;
}

void TfrmRecPrdtInput::rebuildUnits(Money price) {
    cbbUnit->clear();
    cbbUnit->addItem(m_line.CUnit, plainText(price));
    cbbUnit->setCurrentIndex(0);
}

void TfrmRecPrdtInput::FindProduct() {
    m_typed = false;
    const QString typed = pedtDuct->text().trimmed();
    if (typed.isEmpty() || m_placeId.isEmpty())
        return;
    const int key = std::clamp(searchField->checkedId(), 0, 2);
    const QString field = S(KeyFields[key]);
    DataQuery query(m_dm.acnDB);
    // Only the products the warehouse keeps; the typed text is a bound value.
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT p.ID, p.ProductNO, p.ProductName, p.specs, p.CUnit, p.CostPrice, p.") +
                field +
                S(" FROM tabProduct p WHERE p.ID IN (SELECT ProductID FROM tabStorage WHERE "
                  "PlaceID = ?) AND p.") +
                field + S(" LIKE ? ESCAPE '\\' ORDER BY p.ProductNO, p.ID"),
            {LedgerSupport::idValue(m_placeId), QVariant(escapeLike(typed) + S("%"))}, 1))
        return;
    struct Hit {
        QString id, number, name, specs, unit, keyText;
        Money cost;
    };
    QList<Hit> hits;
    for (; !query.eof(); query.next())
        hits.append({query.text(0), query.text(1), query.text(2), query.text(3), query.text(4),
                     query.text(6), query.money(5)});
    query.close();
    const Hit* chosen = hits.size() == 1 ? &hits.first() : nullptr;
    for (const Hit& hit : hits) {
        if (!chosen && hit.keyText.compare(typed, Qt::CaseInsensitive) == 0)
            chosen = &hit;
    }
    if (chosen) {
        TakeProduct(chosen->id, chosen->number, chosen->name, chosen->specs, chosen->unit,
                    chosen->cost);
        return;
    }
    // None: the whole warehouse drops down; several: the ones that start so.
    m_prefix = hits.isEmpty() ? QString() : typed;
    pedtDuct->showPopup();
}

void TfrmRecPrdtInput::btnYesClick() {
    if (!m_picked || m_line.ProductID.isEmpty()) {
        Prompt::warning(S("请选择要入库的商品!"));
        pedtDuct->setFocus();
        return;
    }
    if (!IsNumberText(cedtNumber->text(), true)) {
        Prompt::warning(S("无效的数量!"));
        cedtNumber->setFocus();
        return;
    }
    m_line.Uprice = Money::parse(cedtPrice->text()).value_or(Money());
    m_line.Quantity = Money::fromDouble(cedtNumber->text().toDouble()).toDouble();
    m_line.Amount = m_line.Uprice.times(m_line.Quantity);
    m_line.PlaceID = m_placeId;
    m_line.PlaceName = cbPlace->currentText();
    if (m_owner) {
        if (!m_change) {
            m_owner->AddLine(m_line);
            ClearLine();
        } else {
            m_owner->ChangeLine(m_row, m_line);
            SetEditMode(false);
        }
    }
    if (cbPlace->isEnabled())
        cbPlace->setFocus();
    else
        pedtDuct->setFocus();
}

void TfrmRecPrdtInput::btnDeleteClick() {
    if (!m_change || !m_owner)
        return;
    m_owner->DeleteLine(m_row);
    const int row = m_row - 1;
    if (row < 0) {
        SetEditMode(false);
        return;
    }
    m_row = row;
    showNeighbours(m_owner->ShowLine(row));
}

void TfrmRecPrdtInput::moveRow(int step) {
    if (!m_owner)
        return;
    const int target = m_row + step;
    if (target < 0 || target > m_owner->LineCount() - 1)
        return;
    m_row = target;
    showNeighbours(m_owner->ShowLine(target));
}

void TfrmRecPrdtInput::showNeighbours(RecPrdtLineOwner::Neighbours neighbours) {
    btnUp->setEnabled(neighbours.prior);
    btnDown->setEnabled(neighbours.next);
}

bool TfrmRecPrdtInput::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QWidget*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Typing into the product field drops the product taken before.
        if (watched == pedtDuct->lineEdit() && key->key() != Qt::Key_Return &&
            key->key() != Qt::Key_Enter && !key->text().isEmpty())
            m_picked = false;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(watched == pedtDuct->lineEdit() && pedtDuct->isPopupVisible())) {
            if (watched == pedtDuct->lineEdit() && m_typed)
                FindProduct();
            focusNextPrevChild(true);
            return true;
        }
        if (key->key() == Qt::Key_Plus) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
