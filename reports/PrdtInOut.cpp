/*
 * Shows, for one warehouse and a date range, how much of each product stocked there was received
 * and sold, as a list with summed footers and as bar or pie charts. Changing the warehouse or
 * either date calls LoadProducts, which reads the stocked products and then their grouped sums
 * into m_products. fillList hands a copy to the PrdtInOutRows model and sets the footer sums;
 * fillCharts builds four series from the busiest products plus one folded rest. m_started stops
 * the signal handlers from loading while SetPeriod or the constructor is still setting controls.
 */
#include "reports/PrdtInOut.h"

#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ReportSql.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/FooterGrid.h"
#include "reports/ChartKit.h"

#include <QAbstractTableModel>
#include <QBoxLayout>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>

#include <algorithm>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// All bars in both bar charts use this colour; pie slices take per-product colours instead.
const QColor Green(0x00, 0x80, 0x00);
// The folded rest of the products: a plain grey among the products' own colours.
const QColor OtherColour(0xc0, 0xc0, 0xc0);

// A page of two charts, each with its controls: bars one above the other;
// pies side by side, where each is as tall as the page and so twice as large.
QWidget* twoCharts(ChartPanel* first, ChartPanel* second, Qt::Orientation along) {
    // Each chart gets its own column, with its controls on top and the chart taking the spare
    // height. Both columns stretch equally, so the two charts share the page evenly.
    auto* page = new QWidget;
    auto* layout = new QBoxLayout(
        along == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (ChartPanel* chart : {first, second}) {
        auto* column = new QVBoxLayout;
        column->addWidget(new ChartControls(*chart));
        column->addWidget(chart, 1);
        layout->addLayout(column, 1);
    }
    return page;
}

QString quantityText(const Money& value) {
    return DisplayFormat::format(QtyFormat, value);
}

} // namespace

// The list's rows read straight from the window's products: a warehouse of
// ten thousand products would otherwise build fifty thousand items, one
// inserted row at a time, on every load.
class PrdtInOutRows : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // This is a full model reset rather than row inserts, so the view rebuilds once per load
    // however many products there are.
    void setProducts(const QList<TFrmPrdtInOut::prdt>& products) {
        beginResetModel();
        m_products = products;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: child indexes have no rows or columns.
        return parent.isValid() ? 0 : int(m_products.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 5;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_products.size())
            return {};
        const TFrmPrdtInOut::prdt& product = m_products[index.row()];
        const int column = index.column();
        // Columns 3 and 4 hold quantities, shown formatted and right-aligned. The edit role gives
        // the raw value instead of the text.
        if (column >= 3) {
            const Money& figure = column == 3 ? product.received : product.sold;
            if (role == Qt::DisplayRole)
                return quantityText(figure);
            if (role == Qt::EditRole)
                return figure.toVariant();
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        }
        // Text columns answer only the display and edit roles; column 2 is the unit.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return column == 0 ? product.number : column == 1 ? product.nameSpec : product.unit;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Anything outside the five horizontal titles falls back to the default header, so
        // vertical sections and other roles keep the base behaviour.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 5)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const char* const titles[] = {"编号", "品名规格", "单位", "进货合计", "销售合计"};
        return S(titles[section]);
    }

private:
    QList<TFrmPrdtInOut::prdt> m_products;
};

TFrmPrdtInOut::TFrmPrdtInOut(QWidget* parent)
    : QWidget(parent), cbBill(new QComboBox), m_kindBox(new QComboBox), m_from(new DateInput),
      m_to(new DateInput), m_rows(new PrdtInOutRows(this)), dxTreeList1(new FooterGrid),
      m_pages(new QStackedWidget), m_inBars(new ChartPanel), m_outBars(new ChartPanel),
      m_inPie(new ChartPanel), m_outPie(new ChartPanel) {
    setWindowTitle(S("商品出入库频度分析"));
    setObjectName(QStringLiteral("FrmPrdtInOut"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    addReportButtons(
        *this, *bar,
        {{"tbRefresh", "刷新", "刷新 F5", [this] { LoadProducts(); }, Qt::Key_F5},
         {"tbCount", "保存", "保存为bmp格式 Ctrl+B", [this] { tbCountClick(); },
          Qt::CTRL | Qt::Key_B},
         {"tbGrade", "预览", "打印预览 Alt+P", [this] { tbGradeClick(); }, Qt::ALT | Qt::Key_P},
         {"tbPrint", "打印", "打印 Ctrl+P", [this] { tbPrintClick(); }, Qt::CTRL | Qt::Key_P}});
    bar->addWidget(new QLabel(S("选择仓库")));
    cbBill->setObjectName(QStringLiteral("cbBill"));
    cbBill->setToolTip(S("选择仓库"));
    bar->addWidget(cbBill);
    bar->addWidget(new QLabel(S("　时间从：")));
    // The default range runs from seven days before today up to today.
    const QDate today = QDate::currentDate();
    m_from->setDate(today.addDays(-7));
    m_to->setDate(today);
    for (QDateEdit* date : {m_from, m_to})
        date->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(S("　到")));
    bar->addWidget(m_to);
    bar->addWidget(new QLabel(S("图表类型")));
    m_kindBox->setToolTip(S("选择图表类型"));
    m_kindBox->addItems({S("柱形图"), S("饼状图")});
    bar->addWidget(m_kindBox);
    bar->addStretch(1);
    outer->addLayout(bar);

    dxTreeList1->setModel(m_rows);
    dxTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxTreeList1->verticalHeader()->hide();
    const int widths[] = {80, 160, 50, 90, 90};
    for (int column = 0; column < 5; ++column)
        dxTreeList1->setColumnWidth(column, widths[column]);
    // Only the quantity columns have footers; fillList sets their values.
    for (int column : {3, 4})
        dxTreeList1->setSummary(column, ColumnSummary::formattedSum({}, [](const Money& value) {
                                    return DisplayFormat::format(QStringLiteral("0.000"), value);
                                }));

    for (ChartPanel* chart : {m_inBars, m_outBars, m_inPie, m_outPie})
        chart->setKind(chart == m_inPie || chart == m_outPie ? ChartKind::Pie
                                                             : ChartKind::VerticalBars);
    m_inBars->setTitle(S("进货合计"));
    m_inPie->setTitle(S("进货合计"));
    m_outBars->setTitle(S("销售合计"));
    m_outPie->setTitle(S("销售合计"));
    m_pages->addWidget(twoCharts(m_inBars, m_outBars, Qt::Vertical));
    m_pages->addWidget(twoCharts(m_inPie, m_outPie, Qt::Horizontal));
    // The charts take a third of the screen's height at least, and room
    // enough for two charts with their labels.
    int chartsHeight = 440;
    // With no primary screen, the 440 floor stands. Example: an available height of 1080 gives
    // 360, so 440 is kept; a height of 1500 gives 500.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        chartsHeight = std::max(chartsHeight, screen->availableGeometry().height() / 3);
    m_pages->setMinimumHeight(chartsHeight);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(dxTreeList1);
    split->addWidget(m_pages);
    // Extra height goes to the charts rather than the list.
    split->setStretchFactor(1, 2);
    split->setSizes({170, chartsHeight});
    outer->addWidget(split, 1);

    // The places are filled before the signals below are connected, so setting the combo's index
    // here starts no load.
    fillPlaces();
    connect(cbBill, &QComboBox::currentIndexChanged, this, [this] {
        if (m_started)
            LoadProducts();
    });
    for (QDateEdit* date : {m_from, m_to})
        connect(date, &QDateEdit::dateChanged, this, [this] {
            if (m_started)
                LoadProducts();
        });
    connect(m_kindBox, &QComboBox::activated, this, &TFrmPrdtInOut::ChooseChart);
    resize(900, 700);
    // m_started is set only after every control is built and connected; the single explicit load
    // below then shows the first warehouse.
    m_started = true;
    ChooseChart(0);
    LoadProducts();
}

// Reading replaces the list. If the statement fails, the combo stays empty with no current item,
// and LoadProducts then shows an empty list.
void TFrmPrdtInOut::fillPlaces() {
    m_places.clear();
    cbBill->clear();
    if (dmPublic->ExecSql(QStringLiteral("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {},
                          1)) {
        for (; !dmPublic->qryCom1.eof(); dmPublic->qryCom1.next())
            m_places << mPlace{dmPublic->qryCom1.int64(0), dmPublic->qryCom1.text(1)};
        dmPublic->qryCom1.close();
    }
    for (const mPlace& place : m_places)
        cbBill->addItem(place.name, place.id);
    cbBill->setCurrentIndex(m_places.isEmpty() ? -1 : 0);
}

void TFrmPrdtInOut::ChoosePlace(int index) {
    // Qt emits currentIndexChanged only when the index actually changes, so choosing the current
    // warehouse again does not reload.
    cbBill->setCurrentIndex(index);
}

void TFrmPrdtInOut::SetPeriod(const QDate& from, const QDate& to) {
    // Both dates are set with loading switched off, then one load runs. Without this, each
    // dateChanged would start its own load, the first with a mix of old and new dates.
    const bool started = m_started;
    m_started = false;
    m_from->setDate(from);
    m_to->setDate(to);
    m_started = started;
    LoadProducts();
}

bool TFrmPrdtInOut::LoadProducts() {
    m_products.clear();
    const int index = cbBill->currentIndex();
    bool ok = true;
    // Having no warehouse chosen (index -1) is not a failure: the list and charts are emptied and
    // true is returned.
    if (index >= 0 && index < m_places.size()) {
        const qint64 place = m_places[index].id;
        ok = readProducts(place) && readSums(place);
        // If the second statement fails, the products would be left without sums; clearing keeps
        // the list and charts empty rather than half-filled.
        if (!ok)
            m_products.clear();
    }
    fillList();
    fillCharts();
    return ok;
}

bool TFrmPrdtInOut::readProducts(qint64 place) {
    if (!dmPublic->ExecSql(QStringLiteral("SELECT p.ID, p.ProductNO, p.ProductName, p.specs, "
                                          "p.CUnit FROM tabStorage s JOIN tabProduct p ON p.ID = "
                                          "s.ProductID WHERE s.PlaceID = ? ORDER BY p.ID"),
                           {place}, 1))
        return false;
    for (; !dmPublic->qryCom1.eof(); dmPublic->qryCom1.next()) {
        prdt product;
        product.id = dmPublic->qryCom1.int64(0);
        product.number = dmPublic->qryCom1.text(1);
        // Example: name Bolt with specs M6 becomes "Bolt (M6)"; empty specs still leave the
        // brackets.
        product.nameSpec = dmPublic->qryCom1.text(2) + QStringLiteral(" (") +
                           dmPublic->qryCom1.text(3) + QLatin1Char(')');
        product.unit = dmPublic->qryCom1.text(4);
        m_products << product;
    }
    dmPublic->qryCom1.close();
    return true;
}

bool TFrmPrdtInOut::readSums(qint64 place) {
    // One grouped statement, each half starting from the period's documents
    // of the warehouse and reaching their lines by index. Received: the
    // counted stock lines of its tabComeIn documents; sold: the sales lines
    // of its counted sales bills.
    const QVariant from = ReportSql::dayStart(m_from->date());
    const QVariant after = ReportSql::dayAfter(m_to->date());
    // values starts with the three placeholders of the received half, which comes before the sold
    // subquery in the statement text.
    QVariantList values{place, from, after};
    const QString sold = ReportSql::saleLinesOfBills(
        QStringLiteral("s.PlaceID = ? AND s.SaleTime >= ? AND s.SaleTime < ?"),
        {place, from, after}, values);
    // Column 0 marks the half (0 received, 1 sold), column 1 is the product and column 2 its
    // summed quantity. tabComeIn documents with StrikeFlag 1 or 2 are left out, and a NULL flag
    // counts as 0. Each date range includes its start and excludes its end value.
    if (!dmPublic->ExecSql(
            QStringLiteral("SELECT 0, d.DuctID, SUM(COALESCE(d.SNumber, 0)) FROM tabComeIn c JOIN "
                           "TabStoreDuct d ON d.PID = c.ComeInID AND d.WinFlag = c.WinFlag AND ") +
                ReportSql::counted(QStringLiteral("d")) +
                QStringLiteral(" WHERE c.PlaceID = ? AND c.InDate >= ? AND c.InDate < ? AND "
                               "COALESCE(c.StrikeFlag, 0) NOT IN (1, 2) GROUP BY d.DuctID "
                               "UNION ALL SELECT 1, l.ProductID, SUM(l.Quantity) FROM (") +
                sold + QStringLiteral(") l GROUP BY l.ProductID"),
            values, 1))
        return false;
    // Maps each product ID to its position in m_products, so every result row is matched without
    // searching the list.
    QHash<qint64, int> positions;
    positions.reserve(m_products.size());
    for (int i = 0; i < m_products.size(); ++i)
        positions.insert(m_products[i].id, i);
    for (; !dmPublic->qryCom1.eof(); dmPublic->qryCom1.next()) {
        const auto found = positions.constFind(dmPublic->qryCom1.int64(1));
        // Sums for products that are not stocked in this warehouse have no row in the list and are
        // dropped.
        if (found == positions.cend())
            continue;
        // GROUP BY gives each product at most one row per half, so assigning is enough; products
        // with no row keep their default figures.
        prdt& product = m_products[*found];
        (dmPublic->qryCom1.int64(0) == 0 ? product.received : product.sold) =
            dmPublic->qryCom1.money(2);
    }
    dmPublic->qryCom1.close();
    return true;
}

void TFrmPrdtInOut::fillList() {
    // The footers get their sums from here: the grid need not add up ten
    // thousand rows it was just handed.
    for (int column : {3, 4}) {
        // Each footer sums its column over all products, including those folded into 其它 in the
        // charts.
        Money sum;
        for (const prdt& product : m_products)
            sum += column == 3 ? product.received : product.sold;
        dxTreeList1->setSummaryValue(column, sum.toVariant());
    }
    m_rows->setProducts(m_products);
}

QList<int> TFrmPrdtInOut::chartedProducts() const {
    QList<int> charted;
    for (int i = 0; i < m_products.size(); ++i)
        charted << i;
    // With ChartedProducts or fewer products, every one is charted in list order and no 其它 entry
    // is added.
    if (charted.size() <= ChartedProducts)
        return charted;
    // The products that moved most, largest first; ties keep the list's order.
    auto moved = [this](int i) { return m_products[i].received.abs() + m_products[i].sold.abs(); };
    // Products are sorted in descending order of combined absolute movement. Example: received 5
    // and sold -3 counts as 8, which ranks ahead of received 7 and sold 0.
    std::stable_sort(charted.begin(), charted.end(),
                     [&](int a, int b) { return moved(b) < moved(a); });
    // Example: 25 products keep the 20 busiest, and fillCharts folds the other 5.
    charted.resize(ChartedProducts);
    return charted;
}

void TFrmPrdtInOut::fillCharts() {
    ChartSeriesData inBars{S("进货合计"), Green, {}};
    ChartSeriesData outBars{S("销售合计"), Green, {}};
    ChartSeriesData inPie{S("进货合计"), {}, {}};
    ChartSeriesData outPie{S("销售合计"), {}, {}};
    const QList<int> charted = chartedProducts();
    for (int i : charted) {
        const prdt& product = m_products[i];
        // One colour per product, the same in both pies and on every load
        // of the same figures.
        const QColor colour = chartColour(int(inPie.points.size()));
        // Bars carry no point colour, leaving the series green; pies take the per-position colour,
        // so slice i has the same colour in both pies.
        inBars.points << ChartPoint{product.nameSpec, product.received.toDouble(), {}};
        outBars.points << ChartPoint{product.nameSpec, product.sold.toDouble(), {}};
        inPie.points << ChartPoint{product.nameSpec, product.received.toDouble(), colour};
        outPie.points << ChartPoint{product.nameSpec, product.sold.toDouble(), colour};
    }
    // Thousands of bars or slices can neither be read nor laid out in time:
    // the rest of the list is drawn as one "其它" bar and slice.
    const qsizetype rest = m_products.size() - charted.size();
    QString note;
    if (rest > 0) {
        // Flags mark the charted positions, so the rest can be summed in one pass in list order.
        QList<bool> shown(m_products.size(), false);
        for (int i : charted)
            shown[i] = true;
        Money received;
        Money sold;
        for (int i = 0; i < m_products.size(); ++i)
            if (!shown[i]) {
                received += m_products[i].received;
                sold += m_products[i].sold;
            }
        const QString other = S("其它");
        inBars.points << ChartPoint{other, received.toDouble(), {}};
        outBars.points << ChartPoint{other, sold.toDouble(), {}};
        inPie.points << ChartPoint{other, received.toDouble(), OtherColour};
        outPie.points << ChartPoint{other, sold.toDouble(), OtherColour};
        // Example: 25 products give a note naming 20 shown and 5 folded; the note is appended to
        // all four chart titles.
        note = S("（前%1种，其余%2种并入“其它”）").arg(charted.size()).arg(rest);
    }
    // Titles are rewritten on every load, so the note disappears again once the list is short
    // enough.
    for (ChartPanel* chart : {m_inBars, m_inPie})
        chart->setTitle(S("进货合计") + note);
    for (ChartPanel* chart : {m_outBars, m_outPie})
        chart->setTitle(S("销售合计") + note);
    m_inBars->setSeries({inBars});
    m_outBars->setSeries({outBars});
    m_inPie->setSeries({inPie});
    m_outPie->setSeries({outPie});
}

void TFrmPrdtInOut::ChooseChart(int kind) {
    // Only 0 (bars) and 1 (pies) exist, matching the combo items and the page order; any other
    // value is ignored.
    if (kind < 0 || kind > 1)
        return;
    // The blocker keeps the combo from signalling while it is brought in line with the page, for
    // example when ChooseChart is called from code.
    const QSignalBlocker quiet(m_kindBox);
    m_kindBox->setCurrentIndex(kind);
    m_pages->setCurrentIndex(kind);
}

QList<const ChartPanel*> TFrmPrdtInOut::shownCharts() const {
    // Index 1 is the pie page; otherwise the bar page is shown. Either way the received chart
    // comes before the sold one.
    if (m_pages->currentIndex() == 1)
        return {m_inPie, m_outPie};
    return {m_inBars, m_outBars};
}

// Only the received chart of the shown page is saved.
void TFrmPrdtInOut::tbCountClick() {
    (m_pages->currentIndex() == 1 ? m_inPie : m_inBars)->askAndSaveBmp();
}

void TFrmPrdtInOut::tbGradeClick() {
    // Preview and print both take the two charts of the shown page, under the window's title.
    ChartPanel::preview(shownCharts(), this, windowTitle());
}

void TFrmPrdtInOut::tbPrintClick() {
    ChartPanel::print(shownCharts(), windowTitle());
}
