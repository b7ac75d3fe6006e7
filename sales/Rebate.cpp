/*
 * Lists the discount rules of tabRebate in a grid and edits them in a dialog. TfrmRebate keeps
 * each displayed row together with a raw copy of its rule in m_raw, indexed by the Field enum;
 * ruleAt rebuilds a tagRebate from that copy for the editor. TfrmRebateAdd enables its product,
 * party and price fields according to the discount kind, checks the input, rejects a rule whose
 * key already exists, and inserts or updates it through RebateRules before asking the list to
 * reload. A new rule leaves the dialog open and cleared for the next one, while a change closes
 * it.
 */
#include "sales/Rebate.h"

#include "core/documents/LineEditorDialog.h"
#include "core/documents/LineGrid.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The index is the stored RType: 0 product, 1 credit, 2 client and 3 special discount. The
// dialog's radio button ids use the same numbers.
const QStringList KindCaptions{S("商品折扣"), S("信誉折扣"), S("客户折扣"), S("特定折扣")};

// Positions inside each m_raw entry, in the order LoadRules builds it; FParty holds the
// supplier-or-client label.
enum Field { FId, FKind, FFrom, FTo, FProduct, FClient, FGrade, FRebate, FPrice, FRemark, FParty };

} // namespace

const QString TfrmRebate::Title = S("商 品 折 扣 明 细 表");

TfrmRebate::TfrmRebate(QWidget* parent) : QWidget(parent), m_dm(*dmPublic), m_grid(new LineGrid) {
    setWindowTitle(S("折扣设置窗口"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Every action goes on the toolbar. An action with a non-empty key also gets that shortcut and
    // is added to the widget, and WidgetWithChildrenShortcut makes the key work only while focus
    // is inside this window.
    auto add = [this, bar](const char* text, const char* hint, const char* key, auto run) {
        auto* action = bar->addAction(S(text));
        action->setToolTip(S(hint));
        if (*key) {
            action->setShortcut(QKeySequence(S(key)));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(action);
        }
        connect(action, &QAction::triggered, this, run);
    };
    add("新增", "新增记录(Alt+A)", "Alt+A", [this] { tbNewClick(); });
    add("修改", "修改记录(Alt+E)", "Alt+E", [this] { tbEditClick(); });
    add("删除", "删除记录(Del)", "Del", [this] { tbDelRebateClick(); });
    add("保存到Excel", "保存到Excel(Alt+S)", "Alt+S", [this] { tbSaveToXlsClick(); });
    add("打印预览", "打印预览(Alt+P)", "Alt+P", [this] { tbPreviewClick(); });
    // Ctrl+P runs the same preview as the preview action.
    add("打印", "打印(Ctrl+P)", "Ctrl+P", [this] { tbPreviewClick(); });
    bar->addWidget(new QLabel(
        S("  注意：优先顺序为：\"特定折扣\"、\"客户折扣\"、\"信誉折扣\"、\"商品折扣\"")));
    layout->addWidget(bar);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setColumns({S("折扣类型"), S("开始日期"), S("结束日期"), S("品名规格"), S("商户名称"),
                        S("信誉等级"), S("折扣率"), S("特定售价"), S("备注"), S("类 别")});
    // Activating a row opens it for editing, as the edit action does.
    connect(m_grid, &LineGrid::rowActivated, this, [this] { tbEditClick(); });
    layout->addWidget(m_grid, 1);
    resize(900, 480);
    LoadRules();
}

void TfrmRebate::LoadRules() {
    DataQuery query(m_dm.acnDB);
    // The party label is "supplier" when iFlag is 1 and "client" otherwise. If the query fails,
    // the grid and m_raw keep their previous contents.
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT r.ID, r.RType, r.SDate, r.EDate, p.ProductName || ' (' || p.specs || ')', "
              "c.ClientName, r.CltGrade, r.Rebate, r.SellPrice, r.Remark, "
              "CASE WHEN r.iFlag = 1 THEN '供应商' ELSE '客户' END "
              "FROM tabRebate r LEFT JOIN tabProduct p ON r.ProductID = p.ID "
              "LEFT JOIN tabClient c ON r.ClientID = c.ID "
              "ORDER BY p.ProductName || ' (' || p.specs || ')', r.ID"),
            {}, 1))
        return;
    m_raw.clear();
    QList<QStringList> rows;
    for (; !query.eof(); query.next()) {
        const int kind = query.integer(1);
        const Money rebate = query.money(7);
        const Money price = query.money(8);
        // The raw copy keeps the rebate as plain text and the price with four decimals, so that
        // ruleAt can parse them back. The displayed row leaves a zero rebate or zero price blank.
        QStringList raw{query.text(0),
                        QString::number(kind),
                        LedgerSupport::dateText(query.value(2)),
                        LedgerSupport::dateText(query.value(3)),
                        query.text(4),
                        query.text(5),
                        query.text(6),
                        LineEditorDialog::plainText(rebate),
                        price.toString(4),
                        query.text(9),
                        query.text(10)};
        m_raw.append(raw);
        // KindCaptions.value gives an empty caption for a kind outside 0 to 3.
        rows.append({KindCaptions.value(kind), raw[FFrom], raw[FTo], raw[FProduct], raw[FClient],
                     raw[FGrade], rebate.isZero() ? QString() : raw[FRebate],
                     price.isZero() ? QString()
                                    : FormatValue(NumberKind::Price, QVariant::fromValue(price)),
                     raw[FRemark], raw[FParty]});
    }
    m_grid->setRows(rows);
    m_grid->setFooterTexts({{0, S("合计: %1 项").arg(rows.size())}});
}

int TfrmRebate::ruleCount() const {
    return int(m_raw.size());
}

QString TfrmRebate::idAt(int row) const {
    // A row outside m_raw gives an empty id.
    return row >= 0 && row < m_raw.size() ? m_raw[row][FId] : QString();
}

// For a credit rule (RType 1) the party text is the grade, otherwise the client name. A rebate or
// price that does not parse becomes a default Money, and dates are parsed as ISO text.
tagRebate TfrmRebate::ruleAt(int row) const {
    tagRebate rule;
    if (row < 0 || row >= m_raw.size())
        return rule;
    const QStringList& raw = m_raw[row];
    rule.ID = raw[FId];
    rule.RType = raw[FKind].toInt();
    rule.ProductText = raw[FProduct];
    rule.PartyText = rule.RType == 1 ? raw[FGrade] : raw[FClient];
    rule.Rebate = Money::parse(raw[FRebate]).value_or(Money());
    rule.SellPrice = Money::parse(raw[FPrice]).value_or(Money());
    rule.SDate = QDate::fromString(raw[FFrom], Qt::ISODate);
    rule.EDate = QDate::fromString(raw[FTo], Qt::ISODate);
    rule.Remark = raw[FRemark];
    rule.PartyKind = raw[FParty];
    return rule;
}

void TfrmRebate::tbNewClick() {
    // The list passes itself, so the dialog can reload it after each save.
    TfrmRebateAdd editor(m_dm, this, this);
    ModalRunner::exec(editor);
}

void TfrmRebate::tbEditClick() {
    const int row = m_grid->currentRowIndex();
    // No current row, or one past the raw copy, opens nothing.
    if (row < 0 || row >= ruleCount())
        return;
    TfrmRebateAdd editor(m_dm, this, this);
    editor.LoadRule(ruleAt(row));
    ModalRunner::exec(editor);
}

void TfrmRebate::tbDelRebateClick() {
    if (m_grid->currentRowIndex() < 0)
        return;
    // One confirmation covers every row that will be deleted.
    if (Prompt::show({S("警告!"), S("是否要删除该记录?"), PromptIcon::Question,
                      PromptButtons::OkCancel, true}) != PromptAnswer::Ok)
        return;
    // All selected rows are deleted; when none are selected, only the current row is. The list is
    // reloaded afterwards.
    QStringList ids;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        ids << idAt(index.row());
    if (ids.isEmpty())
        ids << idAt(m_grid->currentRowIndex());
    RebateRules::remove(m_dm, ids, windowTitle());
    LoadRules();
}

// With no rules, nothing is written and false is returned. An empty path asks for a file through
// saveAs and counts as success when a name comes back. A given path is written directly, with a
// warning on failure.
bool TfrmRebate::tbSaveToXlsClick(const QString& path) {
    if (ruleCount() == 0)
        return false;
    if (path.isEmpty())
        return !GridExporter::saveAs(*m_grid, windowTitle(), this).isEmpty();
    QString error;
    if (!GridExporter::write(*m_grid, path, windowTitle(), &error)) {
        Prompt::warning(QStringLiteral("导出失败！") + error);
        return false;
    }
    return true;
}

void TfrmRebate::tbPreviewClick() {
    // Nothing is previewed unless PrinterReady agrees.
    if (!PrinterReady())
        return;
    GridPrinter::preview(*m_grid, {Title}, this);
}

// Each radio button's id is its kind number. The defaults, rebate 1 and price 0, are set after the
// product list is loaded, and setKind(0) then enables only the product field.
TfrmRebateAdd::TfrmRebateAdd(TdmPublic& dm, TfrmRebate* list, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_list(list) {
    setWindowTitle(S("折扣增加"));
    auto* grid = new QGridLayout(this);
    kinds = new QButtonGroup(this);
    auto* kindRow = new QHBoxLayout;
    for (int i = 0; i < KindCaptions.size(); ++i) {
        auto* radio = new QRadioButton(KindCaptions[i]);
        kinds->addButton(radio, i);
        kindRow->addWidget(radio);
    }
    grid->addLayout(kindRow, 0, 0, 1, 4);
    pedtProduct = new QComboBox;
    pedtClient = new QComboBox;
    lblClient = new QLabel(S("客户名称："));
    edtRebate = new QLineEdit;
    edtSellPrice = new QLineEdit;
    dateFrom = new DateInput(QDate::currentDate());
    dateTo = new DateInput(QDate::currentDate());
    for (QDateEdit* d : {dateFrom, dateTo}) {
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    edtRemark = new QLineEdit;
    edtRemark->setMaxLength(255);
    grid->addWidget(new QLabel(S("商品名称：")), 1, 0);
    grid->addWidget(pedtProduct, 1, 1, 1, 3);
    grid->addWidget(lblClient, 2, 0);
    grid->addWidget(pedtClient, 2, 1, 1, 3);
    grid->addWidget(new QLabel(S("折扣率：")), 3, 0);
    grid->addWidget(edtRebate, 3, 1);
    grid->addWidget(new QLabel(S("特定售价：")), 3, 2);
    grid->addWidget(edtSellPrice, 3, 3);
    grid->addWidget(new QLabel(S("开始日期：")), 4, 0);
    grid->addWidget(dateFrom, 4, 1);
    grid->addWidget(new QLabel(S("结束日期：")), 4, 2);
    grid->addWidget(dateTo, 4, 3);
    grid->addWidget(new QLabel(S("备注：")), 5, 0);
    grid->addWidget(edtRemark, 5, 1, 1, 3);
    auto* ok = new QPushButton(S("确定(&O)"));
    auto* cancel = new QPushButton(S("取消(&C)"));
    grid->addWidget(ok, 6, 2);
    grid->addWidget(cancel, 6, 3);
    connect(ok, &QPushButton::clicked, this, &TfrmRebateAdd::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(kinds, &QButtonGroup::idClicked, this, &TfrmRebateAdd::setKind);
    loadLists();
    edtRebate->setText(S("1"));
    edtSellPrice->setText(S("0"));
    setKind(0);
}

// Each product item carries its ID as item data and its sell price, as four-decimal text, under
// UserRole + 1, where setKind reads it for a special price.
void TfrmRebateAdd::loadLists() {
    DataQuery query(m_dm.acnDB);
    pedtProduct->clear();
    if (TdmPublic::ExecQuery(query,
                             S("SELECT ID, ProductName, SellPrice, specs FROM tabProduct "
                               "ORDER BY ID"),
                             {}, 1))
        for (; !query.eof(); query.next()) {
            pedtProduct->addItem(query.text(1) + S(" (") + query.text(3) + S(")"), query.text(0));
            pedtProduct->setItemData(pedtProduct->count() - 1, query.money(2).toString(4),
                                     Qt::UserRole + 1);
        }
}

int TfrmRebateAdd::kind() const {
    // When no button is checked, the kind reads as 0.
    return std::max(0, kinds->checkedId());
}

// Kinds 0 and 3 use the product, kinds 1, 2 and 3 use the party, and only kind 3 uses the price.
// The party list is refilled on every call: distinct grades for kind 1 and client names otherwise,
// both taken only from CSFlag = 0 clients, with the first entry selected.
void TfrmRebateAdd::setKind(int kind) {
    kinds->button(kind)->setChecked(true);
    pedtProduct->setEnabled(kind == 0 || kind == 3);
    pedtClient->setEnabled(kind != 0);
    edtSellPrice->setEnabled(kind == 3);
    // For a new special-price rule, the price field takes the chosen product's sell price.
    if (kind == 3 && !isChangeMode() && pedtProduct->currentIndex() >= 0)
        edtSellPrice->setText(LineEditorDialog::plainText(
            Money::parse(pedtProduct->currentData(Qt::UserRole + 1).toString()).value_or(Money())));
    pedtClient->clear();
    DataQuery query(m_dm.acnDB);
    if (kind == 1) {
        lblClient->setText(S("信誉等级："));
        if (TdmPublic::ExecQuery(query,
                                 S("SELECT DISTINCT ClGrdID FROM tabClient WHERE CSFlag = 0 "
                                   "AND ClGrdID IS NOT NULL ORDER BY ClGrdID"),
                                 {}, 1))
            for (; !query.eof(); query.next())
                pedtClient->addItem(query.text(0), query.text(0));
    } else {
        lblClient->setText(S("客户名称："));
        if (TdmPublic::ExecQuery(
                query, S("SELECT ID, ClientName FROM tabClient WHERE CSFlag = 0 ORDER BY ID"), {},
                1))
            for (; !query.eof(); query.next())
                pedtClient->addItem(query.text(1), query.text(0));
    }
    if (pedtClient->count() > 0)
        pedtClient->setCurrentIndex(0);
}

// setKind refills the party list before findText searches it. A product or party text that is not
// found leaves that combo with no selection, and for kinds 0 and 3 a missing product makes
// btnOkClick return without saving.
void TfrmRebateAdd::LoadRule(const tagRebate& rule) {
    m_ruleId = rule.ID;
    setWindowTitle(S("折扣修改"));
    setKind(rule.RType);
    pedtProduct->setCurrentIndex(pedtProduct->findText(rule.ProductText));
    pedtClient->setCurrentIndex(pedtClient->findText(rule.PartyText));
    edtRebate->setText(LineEditorDialog::plainText(rule.Rebate));
    edtSellPrice->setText(LineEditorDialog::plainText(rule.SellPrice));
    dateFrom->setDate(rule.SDate);
    dateTo->setDate(rule.EDate);
    edtRemark->setText(rule.Remark);
}

// Kind, product, party and dates are kept, so similar rules can be entered one after another.
// Focus goes to the product combo when it is enabled, otherwise to the party combo.
void TfrmRebateAdd::clearForNext() {
    edtRebate->setText(S("1"));
    edtSellPrice->setText(S("0"));
    edtRemark->clear();
    (pedtProduct->isEnabled() ? static_cast<QWidget*>(pedtProduct) : pedtClient)->setFocus();
}

// The checks run in this order: marked fields, a product for kinds 0 and 3, the rebate, then the
// price for kind 3. The first failure returns and leaves the dialog open.
void TfrmRebateAdd::btnOkClick() {
    if (!TextInput::checkFields(this))
        return;
    const int k = kind();
    const bool withProduct = k == 0 || k == 3;
    if (withProduct && pedtProduct->currentIndex() < 0)
        return;
    RebateRecord rule;
    rule.id = m_ruleId;
    rule.kind = k;
    if (withProduct)
        rule.productId = pedtProduct->currentData().toString();
    // Kinds 2 and 3 store the client's ID, while kind 1 stores the visible grade text instead.
    if (k == 2 || k == 3)
        rule.clientId = pedtClient->currentData().toString();
    if (k == 1)
        rule.grade = pedtClient->currentText();
    rule.from = dateFrom->date();
    rule.to = dateTo->date();
    const std::optional<Money> rebate = NumberInput::take(edtRebate, S("无效的商品折扣!"));
    if (!rebate)
        return;
    // Only a special price (kind 3) lets the price be typed; the others keep what it shows.
    std::optional<Money> sellPrice =
        NumberInput::parseNumber(edtSellPrice->text()).value_or(Money());
    if (k == 3 && !(sellPrice = NumberInput::take(edtSellPrice, S("无效的销售价!"))))
        return;
    rule.rebate = *rebate;
    rule.sellPrice = *sellPrice;
    rule.remark = edtRemark->text();
    // The duplicate-key check applies to new and changed rules alike.
    if (RebateRules::hasSameKey(m_dm, rule)) {
        Prompt::warning(RebateRules::DuplicateText, S("系统提示!"));
        return;
    }
    if (!isChangeMode()) {
        // The list is reloaded only when the insert succeeds, and the entry fields are then
        // cleared for the next rule.
        if (RebateRules::insert(m_dm, rule) && m_list)
            m_list->LoadRules();
        clearForNext();
        return;
    }
    // Declining keeps the dialog open with the edits still in place.
    if (Prompt::show({S("警告!"), S("是否要修改该记录?"), PromptIcon::Question,
                      PromptButtons::OkCancel, true}) != PromptAnswer::Ok)
        return;
    if (RebateRules::update(m_dm, rule) && m_list)
        m_list->LoadRules();
    // Closes the dialog once the update has been attempted.
    accept();
}
