#include "core/reports/QryShow.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QColor CellBackground(255, 255, 236);

struct KindLayout {
    const char* caption;
    int width;
    int height;
    const char* statement;
    QList<const char*> captions; // from the second column on (the first is the hidden ID)
    QList<int> widths;
    // The column the statement gives as a product-type ID and the list shows
    // as that type's name (-1: none).
    int typeColumn = -1;
};

// The records of each kind, in ID order; the third column is the name handed back.
const KindLayout Kinds[] = {
    {"选择商品",
     680,
     455,
     "SELECT ID, ProductNO, ProductName, BarCode, TypeID, specs, CUnit, Remark FROM tabProduct "
     "ORDER BY ID",
     {"编号", "商品名称", "助记码", "分类", "规格", "单位", "备注"},
     {70, 140, 60, 80, 80, 50, 90},
     4},
    {"选择仓库",
     480,
     280,
     "SELECT ID, PlaceNo, PlaceName, Remark FROM tabPlace ORDER BY ID",
     {"编号", "仓库名称", "备注"},
     {80, 160, 110}},
    {"选择供应商",
     570,
     320,
     "SELECT c.ID, c.ClientNO, c.ClientName, g.MyCode, c.Remark FROM tabClient c LEFT JOIN "
     "tabGramCode g ON g.TypeID = 1 AND g.RecordID = c.TypeID WHERE c.CSFlag = 1 ORDER BY c.ID",
     {"供应商编号", "供应商名称", "单位类型", "备注"},
     {80, 140, 80, 120}},
    {"选择客户",
     570,
     320,
     "SELECT c.ID, c.ClientNO, c.ClientName, t.CltName, c.Remark FROM tabClient c LEFT JOIN "
     "tabCltType t ON t.id = c.classID WHERE c.CSFlag = 0 ORDER BY c.ID",
     {"客户编号", "客户名称", "客户分类", "备注"},
     {80, 140, 80, 120}},
    {"选择帐户",
     450,
     320,
     "SELECT ID, CASE WHEN TypeID = '0' THEN '银行' ELSE '现金' END AS Kind, BankName, ImpInfo, "
     "AccountNo FROM tabBank ORDER BY ID",
     {"类别", "账户名称", "开户行", "银行账号"},
     {100, 60, 100, 100}},
    {"选择商户",
     450,
     320,
     "SELECT c.ID, c.ClientNO, c.ClientName, t.CltName, c.Remark FROM tabClient c LEFT JOIN "
     "tabCltType t ON t.id = c.classID ORDER BY c.ID",
     {"商户编号", "商户名称", "商户分类", "备注"},
     {80, 140, 80, 120}},
};

} // namespace

void PickRowsModel::reset(const QStringList& captions, QList<QVariantList> rows) {
    beginResetModel();
    m_captions = captions;
    m_rows = std::move(rows);
    m_ticks = QList<bool>(m_rows.size(), false);
    endResetModel();
}

void PickRowsModel::setTicked(int row, bool ticked) {
    if (row < 0 || row >= m_ticks.size() || m_ticks[row] == ticked)
        return;
    m_ticks[row] = ticked;
    const QModelIndex cell = index(row, tickColumn());
    emit dataChanged(cell, cell);
}

int PickRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PickRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || m_captions.isEmpty() ? 0 : int(m_captions.size()) + 1;
}

QVariant PickRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const bool tick = index.column() == tickColumn();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (tick)
            return m_ticks[index.row()] ? QStringLiteral("1") : QStringLiteral("0");
        return m_rows[index.row()].value(index.column());
    case Qt::CheckStateRole:
        if (tick)
            return m_ticks[index.row()] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        return CellBackground;
    default:
        return {};
    }
}

QVariant PickRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == tickColumn())
        return S("选择");
    return m_captions.value(section);
}

TfrmQryShow::TfrmQryShow(QWidget* parent) : QDialog(parent) {
    m_rows = new PickRowsModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_rows);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    struct Button {
        const char* name;
        const char* text;
        void (TfrmQryShow::*run)();
    };
    const Button buttons[] = {
        {"tbSumbit", "确定提交", &TfrmQryShow::tbSumbitClick},
        {"tbSetSel", "设置选择标志", &TfrmQryShow::tbSetSelClick},
        {"tbPreview", "打印预览", &TfrmQryShow::tbPreviewClick},
        {"tbPrint", "打印", &TfrmQryShow::tbPrintClick},
        {"tbSaveToXls", "保存到Excel(Alt+S)", &TfrmQryShow::tbSaveToXlsClick},
        {"tbDelete", "关闭", &TfrmQryShow::reject},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(S(b.text));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, b.run);
        bar->addWidget(button);
        m_buttons << button;
    }
    button(QStringLiteral("tbSaveToXls"))->setShortcut(Qt::ALT | Qt::Key_S);
    bar->addStretch(1);
    layout->addLayout(bar);

    m_grid = new FooterGrid(this);
    m_grid->setModel(m_sorted);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSortingEnabled(true);
    m_grid->sortByColumn(-1, Qt::AscendingOrder);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ToggleRow(index.row()); });
}

QToolButton* TfrmQryShow::button(const QString& name) const {
    for (QToolButton* b : m_buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

int TfrmQryShow::MappedKind(int kind) {
    switch (kind) {
    case 5:
        return Products;
    case 6:
        return Clients;
    case 7:
        return Merchants;
    default:
        return kind;
    }
}

void TfrmQryShow::ShowList(int kind, bool multiSelect) {
    m_kind = MappedKind(kind);
    m_multi = multiSelect;
    button(QStringLiteral("tbSetSel"))->setVisible(multiSelect);
    if (m_kind < 0 || m_kind > 5) {
        m_rows->reset({}, {});
        return;
    }
    const KindLayout& layout = Kinds[m_kind];
    QStringList captions{QStringLiteral("ID")};
    for (const char* caption : layout.captions)
        captions << S(caption);
    QList<QVariantList> rows;
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, QString::fromUtf8(layout.statement), {}, 1)) {
        const QHash<QString, QString> types =
            layout.typeColumn >= 0 ? TypeNames() : QHash<QString, QString>();
        const int fields = query.fieldCount();
        for (; !query.eof(); query.next()) {
            QVariantList row;
            row.reserve(fields);
            for (int i = 0; i < fields; ++i) {
                if (i == 0)
                    row << QVariant(query.int64(0));
                else if (i == layout.typeColumn)
                    row << QVariant(types.value(query.text(i)));
                else
                    row << QVariant(query.text(i));
            }
            rows << row;
        }
    }
    m_rows->reset(captions, std::move(rows));
    setWindowTitle(S(layout.caption));
    resize(layout.width, layout.height);
    m_grid->setColumnHidden(0, true);
    for (int i = 0; i < layout.widths.size(); ++i)
        m_grid->setColumnWidth(i + 1, layout.widths[i]);
    m_grid->setColumnWidth(m_rows->tickColumn(), 60);
    m_grid->clearSummaries();
    m_grid->setSummary(1, ColumnSummary::count(S("记录为: ")));
}

QHash<QString, QString> TfrmQryShow::TypeNames() {
    // A product keeps its type's ID as text. A hundred types read once and
    // looked up in memory cost less than a join that compares every product
    // with every type as text.
    QHash<QString, QString> names;
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, QStringLiteral("SELECT PrdtTypeId, prdtName FROM tabPrdtType"),
                             {}, 1))
        for (; !query.eof(); query.next())
            names.insert(QString::number(query.int64(0)), query.text(1));
    return names;
}

void TfrmQryShow::ToggleRow(int viewRow) {
    if (viewRow < 0 || viewRow >= m_sorted->rowCount())
        return;
    const int row = m_sorted->mapToSource(m_sorted->index(viewRow, 0)).row();
    const bool tick = !m_rows->ticked(row);
    m_rows->setTicked(row, tick);
    if (!m_multi && tick)
        for (int other = 0; other < m_rows->rowCount(); ++other)
            if (other != row)
                m_rows->setTicked(other, false);
}

void TfrmQryShow::tbSetSelClick() {
    const QModelIndexList selected = m_grid->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected) {
        const int row = m_sorted->mapToSource(index).row();
        m_rows->setTicked(row, !m_rows->ticked(row));
    }
}

void TfrmQryShow::CollectChosen() {
    m_chosenIds.clear();
    m_chosenNames.clear();
    QStringList ids;
    QStringList names;
    for (int viewRow = 0; viewRow < m_sorted->rowCount(); ++viewRow) {
        const int row = m_sorted->mapToSource(m_sorted->index(viewRow, 0)).row();
        if (!m_rows->ticked(row))
            continue;
        const qint64 id = m_rows->value(row, 0).toLongLong();
        const QString name = m_rows->value(row, 2).toString();
        m_chosenIds << id;
        m_chosenNames << name;
        ids << QString::number(id);
        names << QLatin1Char('\'') + name + QLatin1Char('\'');
    }
    ChosenIDs = ids.join(QLatin1Char(','));
    ChosenNames = names.join(QLatin1Char(','));
}

void TfrmQryShow::tbSumbitClick() {
    CollectChosen();
    accept();
}

int TfrmQryShow::viewRowOf(qint64 id) const {
    for (int viewRow = 0; viewRow < m_sorted->rowCount(); ++viewRow) {
        const int row = m_sorted->mapToSource(m_sorted->index(viewRow, 0)).row();
        if (m_rows->value(row, 0).toLongLong() == id)
            return viewRow;
    }
    return -1;
}

void TfrmQryShow::tbSaveToXlsClick() {
    GridExporter::saveAs(*m_grid, windowTitle(), this);
}

void TfrmQryShow::tbPreviewClick() {
    if (PrinterReady())
        GridPrinter::previewCaptioned(*m_grid, windowTitle(), this);
}

void TfrmQryShow::tbPrintClick() {
    if (PrinterReady())
        GridPrinter::printCaptioned(*m_grid, windowTitle());
}
