/*
 * Summarises sales, collections and returns per salesman for a chosen period and a chosen
 * organisation unit or person, and can roll those figures up into the units of one grade level.
 * Recalculate reads the combo choice and dates, LoadSalesmen fills m_salesmen with one grouped
 * statement, and showSalesmen writes it to sgSaler. SummariseByGrade must follow a Recalculate,
 * because it sums the salesmen already loaded into m_units by id prefix and shows them in the
 * otherwise hidden plTotal panel. Right-click menus re-sort either list. Preview and SavePdf print
 * whichever grid is chosen, using the title and header texts that Recalculate stores.
 */
#include "reports/SaleSucess.h"

#include "core/platform/AppFolder.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ReportSql.h"
#include "core/shell/Main.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/GridPaint.h"
#include "core/widgets/GridPrinter.h"
#include "reports/SaleDetail.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Every Chinese caption and object name in this file goes through this UTF-8 conversion.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Background of the non-number cells on the current row; other rows are white.
const QColor CurrentRow(245, 250, 125);

// The grids are drawn, not styled: running number on the button face
// (green, bright and bold on the current row), the rest black on white.
class PerformanceCellPainter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Column 0 gets the button-face background and the current flag, in dark green or bright green
    // text. The other columns ignore the current flag and mark the row by background only.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Without a view, as when the delegate paints outside a table, no row counts as current.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const bool current = view && view->currentIndex().row() == index.row();
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.column() == 0) {
            PaintGridCell(*painter, option.rect, text, Qt::AlignLeft, current,
                          option.palette.color(QPalette::Button),
                          current ? QColor(0, 255, 0) : QColor(0, 128, 0));
            return;
        }
        // Only the horizontal part of the left or right alignment set in showSalesmen or showUnits
        // is passed on.
        const Qt::Alignment alignment =
            Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        PaintGridCell(*painter, option.rect, text, alignment, false,
                      current ? CurrentRow : QColor(Qt::white), Qt::black);
    }
};

// Builds a read-only, single-selection table without row headers, with one column per caption. A
// widths list shorter than the captions leaves the remaining columns at their default width.
QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& captions,
                       const QList<int>& widths) {
    auto* grid = new QTableWidget(0, int(captions.size()), parent);
    grid->setObjectName(S(name));
    grid->setHorizontalHeaderLabels(captions);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The painter is parented to the grid, so it is deleted with it.
    grid->setItemDelegate(new PerformanceCellPainter(grid));
    // Custom context menus let the constructor's handlers turn a right click into a sort.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int column = 0; column < widths.size(); ++column)
        grid->setColumnWidth(column, widths[column]);
    // Selecting a cell moves the current row's colour.
    QObject::connect(grid, &QTableWidget::currentCellChanged, grid,
                     [grid] { grid->viewport()->update(); });
    return grid;
}

// Texts compare as they are; amounts in whole cents; the rate to four decimals.
qint64 cents(const Money& m) {
    // Integer division by 100, so values that differ by less than 100 units compare equal: 12345
    // and 12399 both give 123.
    return m.units() / 100;
}

} // namespace

// Builds the toolbar, the hidden unit panel, the salesman grid and the sort menus, then fills the
// choice combo and grade menu. These two must run before the closing Recalculate, which reads
// m_entries and the grade actions.
TfrmSaleSucess::TfrmSaleSucess(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(S("frmSaleSucess"));
    setWindowTitle(S("业务员(部门)业绩汇总"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    auto addButton = [&](const char* name, const char* text, const char* hint) {
        auto* button = new QToolButton(this);
        button->setObjectName(S(name));
        button->setText(S(text));
        button->setToolTip(S(hint));
        button->setAutoRaise(true);
        bar->addWidget(button);
        return button;
    };
    QToolButton* count = addButton("tbCount", "重新计算", "重新计算(F5)");
    connect(count, &QToolButton::clicked, this, &TfrmSaleSucess::Recalculate);
    auto* refresh = new QAction(S("重新计算(F5)"), this);
    refresh->setObjectName(S("actRefresh"));
    refresh->setShortcut(Qt::Key_F5);
    // F5 only fires while focus is inside this window, not elsewhere in the main window.
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QAction::triggered, this, &TfrmSaleSucess::Recalculate);
    // The action must be added to the widget, or its shortcut never triggers.
    addAction(refresh);

    QToolButton* preview = addButton("tbPreview", "预览", "打印预览(Alt+P)");
    previewMenu = new QMenu(this);
    // The group keeps only one of the two previews checked, and the checked one tells the plain
    // button and Alt+P which grid to preview.
    auto* previews = new QActionGroup(this);
    QAction* salesmenPreview = previewMenu->addAction(S("预览业务员汇总表"));
    m_unitPreview = previewMenu->addAction(S("预览业务部门汇总表"));
    for (QAction* item : {salesmenPreview, m_unitPreview}) {
        item->setCheckable(true);
        previews->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { Preview(item == m_unitPreview); });
    }
    // Salesman preview is the default, because the unit preview stays disabled until a grade
    // summary exists.
    salesmenPreview->setChecked(true);
    preview->setMenu(previewMenu);
    preview->setPopupMode(QToolButton::MenuButtonPopup);
    connect(preview, &QToolButton::clicked, this, [this] { Preview(m_unitPreview->isChecked()); });
    auto* previewKey = new QAction(S("打印预览(Alt+P)"), this);
    previewKey->setShortcut(Qt::ALT | Qt::Key_P);
    previewKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(previewKey, &QAction::triggered, this, [this] { Preview(m_unitPreview->isChecked()); });
    addAction(previewKey);

    QToolButton* grade = addButton("tbGrade", "按级别汇总", "按级别汇总");
    gradeMenu = new QMenu(this);
    grade->setMenu(gradeMenu);
    grade->setPopupMode(QToolButton::MenuButtonPopup);
    // The button repeats the checked level.
    connect(grade, &QToolButton::clicked, this, [this] {
        // Runs the summary for an enabled, checked level; if none is checked, a click does
        // nothing.
        for (QAction* item : gradeMenu->actions())
            if (item->isEnabled() && item->isChecked())
                SummariseByGrade(item->data().toInt());
    });

    bar->addWidget(new QLabel(S("选择部门"), this));
    cbPost = new QComboBox(this);
    cbPost->setObjectName(S("cbPost"));
    cbPost->setMinimumWidth(160);
    bar->addWidget(cbPost);
    // The default period runs from the first of the current month to today.
    const QDate today = QDate::currentDate();
    auto dateField = [&](const char* caption, const char* name, const QDate& day) {
        auto* edit = new DateInput(day, this);
        edit->setObjectName(S(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        bar->addWidget(new QLabel(S(caption), this));
        bar->addWidget(edit);
        return edit;
    };
    dtpFrom = dateField("　时间从：", "dtpFrom", QDate(today.year(), today.month(), 1));
    dtpTo = dateField("　到", "dtpTo", today);
    bar->addStretch(1);
    outer->addLayout(bar);

    // The unit panel stays hidden until SummariseByGrade shows it. Its close button only hides it
    // and leaves the unit preview enabled.
    plTotal = new QWidget(this);
    plTotal->setObjectName(S("plTotal"));
    auto* unitLayout = new QVBoxLayout(plTotal);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(S("业务部门销售汇总"), plTotal);
    title->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(title, 1);
    auto* close = new QToolButton(plTotal);
    close->setObjectName(S("btnClosePanel"));
    close->setText(S("×"));
    close->setToolTip(S("关闭"));
    connect(close, &QToolButton::clicked, plTotal, &QWidget::hide);
    titleRow->addWidget(close);
    unitLayout->addLayout(titleRow);
    sgTotal = makeGrid(
        plTotal, "sgTotal",
        {S("编号"), S("组织名称"), S("销售金额"), S("收款金额"), S("退款金额"), S("收款率")},
        {30, 110, 100, 100, 100, 100});
    unitLayout->addWidget(sgTotal);
    plTotal->hide();
    outer->addWidget(plTotal, 1);

    sgSaler = makeGrid(this, "sgSaler",
                       {S("编号"), S("业务员编号"), S("业务员姓名"), S("销售金额"), S("收款金额"),
                        S("退款金额"), S("收款率")},
                       {30, 90, 110, 100, 100, 100, 100});
    sgSaler->setToolTip(S("双击进入业务员业绩明细"));
    connect(sgSaler, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { OpenDetail(row); });
    outer->addWidget(sgSaler, 2);

    // Sort menus: a right click sorts by the clicked column, then shows them.
    auto sortMenu = [this](QList<std::pair<const char*, int>> items, bool units) {
        auto* menu = new QMenu(this);
        auto* exclusive = new QActionGroup(menu);
        for (const auto& entry : items) {
            const int key = entry.second;
            QAction* item = menu->addAction(S(entry.first));
            item->setCheckable(true);
            item->setData(key);
            exclusive->addAction(item);
            connect(item, &QAction::triggered, this,
                    [this, key, units] { units ? SortUnits(key) : SortSalesmen(key); });
        }
        return menu;
    };
    // Salesman keys match grid columns (1 id, 2 name, 3 sales), except that key 4 sorts by sales
    // minus collected and key 6 by rate. A right click on column 5 sorts by returned amount, which
    // has no menu entry.
    m_salerSort = sortMenu({{"按业务员编号排序", 1},
                            {"按业务员姓名排序", 2},
                            {"按销售金额排序", 3},
                            {"按未收回金额排序", 4},
                            {"按收款率排序", 6}},
                           false);
    // Unit keys are unit-grid columns and are shifted in sortRows. Key 1 compares unit ids, which
    // lead the column-1 text; 2 sales; 3 outstanding; 5 rate.
    m_unitSort = sortMenu({{"按组织名称排序", 1},
                           {"按销售金额排序", 2},
                           {"按未收回金额排序", 3},
                           {"按收款率排序", 5}},
                          true);
    // A right click on column 1 or later sorts at once and flips direction; a click on the number
    // column or outside any column (-1) only opens the menu.
    connect(sgSaler, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int column = sgSaler->columnAt(at.x());
        if (column >= 1)
            SortSalesmen(column);
        m_salerSort->popup(sgSaler->viewport()->mapToGlobal(at));
    });
    connect(sgTotal, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int column = sgTotal->columnAt(at.x());
        if (column >= 1)
            SortUnits(column);
        m_unitSort->popup(sgTotal->viewport()->mapToGlobal(at));
    });

    FillChoiceCombo();
    BuildGradeMenu();
    resize(820, 520);
    Recalculate();
}

QString TfrmSaleSucess::RateText(double rate) {
    return QString::asprintf("%10.2f", rate * 100) + QLatin1Char('%');
}

// Lists units first, in OrgID order with their GradeNo, then people in ManID order at level 0.
// Combo index i is m_entries[i], which Recalculate relies on. A failed query just leaves its part
// out.
void TfrmSaleSucess::FillChoiceCombo() {
    m_entries.clear();
    cbPost->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT OrgID, OrgName, GradeNo FROM tabOrg ORDER BY OrgID"), {},
            1))
        for (; !query.eof(); query.next())
            m_entries.append({query.text(0), query.text(1), query.integer(2), false});
    query.close();
    if (TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT ManID, ManName FROM tabMan ORDER BY ManID"), {}, 1))
        for (; !query.eof(); query.next())
            m_entries.append({query.text(0), query.text(1), 0, true});
    const QIcon unit = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon person = style()->standardIcon(QStyle::SP_FileIcon);
    for (const MangeRec& entry : m_entries)
        cbPost->addItem(entry.exact ? person : unit, entry.name);
    if (!m_entries.isEmpty())
        cbPost->setCurrentIndex(0);
}

// Adds one checkable action per level from 0 to the largest GradeNo, so a maximum of 3 gives four
// actions. There are no units or a null maximum leaves the menu empty. The actions are not
// grouped, so SummariseByGrade sets the checks itself.
void TfrmSaleSucess::BuildGradeMenu() {
    gradeMenu->clear();
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT MAX(GradeNo) FROM tabOrg"), {}, 1) ||
        query.eof() || query.isNull(0))
        return;
    const int deepest = query.integer(0);
    for (int level = 0; level <= deepest; ++level) {
        QAction* item = gradeMenu->addAction(S("第 ") + QString::number(level) + S(" 级别"));
        item->setCheckable(true);
        item->setData(level);
        connect(item, &QAction::triggered, this, [this, level] { SummariseByGrade(level); });
    }
}

// With no valid combo choice, nothing changes.
void TfrmSaleSucess::Recalculate() {
    const int index = cbPost->currentIndex();
    if (index < 0 || index >= m_entries.size())
        return;
    const MangeRec& entry = m_entries[index];
    for (QAction* item : gradeMenu->actions()) {
        item->setChecked(false);
        item->setEnabled(false);
    }
    // A person disables every level. A unit enables its own level and the deeper ones and checks
    // its own: a unit at level 1 with levels 0–3 enables 1, 2 and 3 and checks 1.
    if (!entry.exact)
        for (QAction* item : gradeMenu->actions()) {
            const int level = item->data().toInt();
            item->setEnabled(level >= entry.level);
            item->setChecked(level == entry.level);
        }
    // Reversed dates are swapped rather than rejected.
    m_from = std::min(dtpFrom->date(), dtpTo->date());
    m_to = std::max(dtpFrom->date(), dtpTo->date());
    m_dateLine = S("起始日期: ") + m_from.toString(QStringLiteral("yyyy-MM-dd")) +
                 S(" 终止日期：") + m_to.toString(QStringLiteral("yyyy-MM-dd"));
    m_entryText = entry.name + QLatin1Char('(') + entry.id + QLatin1Char(')');
    // Any unit summary belongs to the previous salesmen, so it is hidden. The unit preview is
    // disabled and the salesman preview re-checked until a new grade summary is made.
    plTotal->hide();
    m_unitPreview->setEnabled(false);
    if (m_unitPreview->isChecked())
        previewMenu->actions().first()->setChecked(true);
    // The result is ignored; after a failure m_salesmen is already empty, so the grid shows no
    // rows.
    LoadSalesmen(entry);
    showSalesmen();
}

bool TfrmSaleSucess::LoadSalesmen(const MangeRec& entry) {
    m_salesmen.clear();
    // The staff chosen: the person, or everyone whose number begins with the unit's.
    auto chosen = [&entry](const QString& column, QVariantList& values) -> QString {
        if (entry.exact) {
            values << entry.id;
            return column + QStringLiteral(" = ?");
        }
        values << int(entry.id.size()) << entry.id;
        return QStringLiteral("SUBSTR(") + column + QStringLiteral(", 1, ?) = ?");
    };
    // Values are appended in placeholder order: period bounds, then the bill filter inside the
    // subquery, then the staff filter of the outer WHERE. Bills count when SaleTime is at least
    // the first bound and below the second.
    QVariantList values{ReportSql::dayStart(m_from), ReportSql::dayAfter(m_to)};
    const QString bills = chosen(QStringLiteral("b.ManID"), values);
    const QString staff = chosen(QStringLiteral("m.ManID"), values);
    // One grouped statement: each counted bill of the period with what was
    // collected on it and what came back of it, summed per salesman.
    const QString sql =
        QStringLiteral(
            "SELECT m.ManID, m.ManName, COALESCE(f.Sales, 0), COALESCE(f.Collected, 0), "
            "COALESCE(f.Returned, 0) FROM tabMan m LEFT JOIN (SELECT v.ManID, SUM(v.RecNum) AS "
            "Sales, SUM(v.Collected) AS Collected, SUM(v.Returned) AS Returned FROM (SELECT "
            "b.ManID, COALESCE(b.RecNum, 0) AS RecNum, (SELECT COALESCE(SUM(x.ReceiveIt), 0) "
            "FROM tabReceiveSub x WHERE x.SaleID = b.SaleID) AS Collected, (SELECT "
            "COALESCE(SUM(d.TotMoney), 0) FROM TabStoreDuct d WHERE d.PriorNo = b.SaleNO AND "
            "d.WinFlag = 3 AND ") +
        ReportSql::counted(QStringLiteral("d")) +
        QStringLiteral(") AS Returned FROM tabSales b WHERE b.SaleTime >= ? AND b.SaleTime < ? "
                       "AND ") +
        ReportSql::counted(QStringLiteral("b")) + QStringLiteral(" AND ") + bills +
        QStringLiteral(") v GROUP BY v.ManID) f ON f.ManID = m.ManID WHERE ") + staff +
        QStringLiteral(" ORDER BY m.ManID");
    DataQuery query(dmPublic->acnDB);
    // On failure the statement goes to the error log prefixed "F: ", and the cleared list is left
    // empty.
    if (!TdmPublic::ExecQuery(query, sql, values, 1)) {
        AppendLine(TdmPublic::errorLogPath(), QStringLiteral("F: ") + sql);
        return false;
    }
    // The LEFT JOIN keeps chosen staff who had no counted bills, with zero sales, collected and
    // returned amounts.
    for (; !query.eof(); query.next()) {
        SalerGrade row{query.text(0),  query.text(1),  query.money(2),
                       query.money(3), query.money(4), 0};
        // Zero sales give rate 0 instead of a division by zero; sales 2000 with 1500 collected
        // give 0.75.
        row.rate = row.sales == Money() ? 0 : row.collected.toDouble() / row.sales.toDouble();
        m_salesmen.append(row);
    }
    return true;
}

// Each salesman is credited to the first unit of the level, in OrgID order, whose id prefixes his
// ManID: ManID "010203" goes to "0102". Salesmen matching no unit are left out of every total.
void TfrmSaleSucess::SummariseByGrade(int level) {
    for (QAction* item : gradeMenu->actions())
        item->setChecked(item->data().toInt() == level);
    m_units.clear();
    DataQuery query(dmPublic->acnDB);
    const QString units =
        QStringLiteral("SELECT OrgID, OrgName FROM tabOrg WHERE GradeNo = ? ORDER BY OrgID");
    // A failed unit query is logged, and the panel still opens, empty.
    if (TdmPublic::ExecQuery(query, units, {level}, 1))
        for (; !query.eof(); query.next())
            m_units.append({query.text(0), query.text(1), {}, {}, {}, 0});
    else
        AppendLine(TdmPublic::errorLogPath(), QStringLiteral("F: ") + units);
    for (const SalerGrade& man : m_salesmen)
        for (SalerGrade& unit : m_units)
            if (man.id.startsWith(unit.id)) {
                unit.sales += man.sales;
                unit.collected += man.collected;
                unit.returned += man.returned;
                break;
            }
    for (SalerGrade& unit : m_units)
        unit.rate = unit.sales == Money() ? 0 : unit.collected.toDouble() / unit.sales.toDouble();
    // Only now can the unit grid be previewed.
    m_unitPreview->setEnabled(true);
    showUnits();
    plTotal->show();
}

void TfrmSaleSucess::showSalesmen() {
    // An empty list shows no blank row.
    sgSaler->setRowCount(int(m_salesmen.size()));
    sgSaler->clearContents();
    for (int row = 0; row < m_salesmen.size(); ++row) {
        const SalerGrade& man = m_salesmen[row];
        // The running number is the position in the current order, so it is renumbered after each
        // sort. Row i is m_salesmen[i], which OpenDetail relies on.
        const QStringList texts{QString::number(row + 1),
                                man.id,
                                man.name,
                                FormatValue(NumberKind::Money, man.sales.toVariant()),
                                FormatValue(NumberKind::Money, man.collected.toVariant()),
                                FormatValue(NumberKind::Money, man.returned.toVariant()),
                                RateText(man.rate)};
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            // The painter reads this alignment back when drawing the cell.
            item->setTextAlignment((column < 3 ? Qt::AlignLeft : Qt::AlignRight) |
                                   Qt::AlignVCenter);
            sgSaler->setItem(row, column, item);
        }
    }
}

void TfrmSaleSucess::showUnits() {
    sgTotal->setRowCount(int(m_units.size()));
    sgTotal->clearContents();
    for (int row = 0; row < m_units.size(); ++row) {
        const SalerGrade& unit = m_units[row];
        // Column 1 joins id and name as "id(name)". The columns are the same as the salesman
        // grid's, without its separate name column.
        const QStringList texts{QString::number(row + 1),
                                unit.id + QLatin1Char('(') + unit.name + QLatin1Char(')'),
                                FormatValue(NumberKind::Money, unit.sales.toVariant()),
                                FormatValue(NumberKind::Money, unit.collected.toVariant()),
                                FormatValue(NumberKind::Money, unit.returned.toVariant()),
                                RateText(unit.rate)};
        for (int column = 0; column < texts.size(); ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setTextAlignment((column < 3 ? Qt::AlignLeft : Qt::AlignRight) |
                                   Qt::AlignVCenter);
            sgTotal->setItem(row, column, item);
        }
    }
}

void TfrmSaleSucess::sortRows(QList<SalerGrade>& rows, int key, bool units) {
    // The unit grid has no name column: its keys shift down by one.
    const int k = units && key >= 2 ? key + 1 : key;
    // Each call reverses direction, so repeating a key toggles it. The single flag is shared by
    // both grids, so sorting one grid also flips the direction the other will use next.
    m_ascending = !m_ascending;
    const bool up = m_ascending;
    auto compare = [k](const SalerGrade& a, const SalerGrade& b) -> int {
        auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
        switch (k) {
        case 1:
            return order(a.id, b.id);
        case 2:
            return order(a.name, b.name);
        case 3:
            return order(cents(a.sales), cents(b.sales));
        case 4:
            // "未收回": what is still to be collected.
            return order(cents(a.sales - a.collected), cents(b.sales - b.collected));
        case 5:
            return order(cents(a.returned), cents(b.returned));
        default:
            // Rates compare to four decimals: 0.85671 and 0.85674 both give 8567 and tie.
            return order(qRound64(a.rate * 10000), qRound64(b.rate * 10000));
        }
    };
    // A stable sort keeps tied rows in their previous order. A descending sort swaps the
    // arguments, which keeps the ordering strict.
    std::stable_sort(rows.begin(), rows.end(), [&](const SalerGrade& a, const SalerGrade& b) {
        return up ? compare(a, b) < 0 : compare(b, a) < 0;
    });
}

void TfrmSaleSucess::SortSalesmen(int key) {
    // Checks the entry for this key; a key without an entry, such as 5 from a right click, leaves
    // all entries unchecked.
    for (QAction* item : m_salerSort->actions())
        item->setChecked(item->data().toInt() == key);
    sortRows(m_salesmen, key, false);
    showSalesmen();
}

void TfrmSaleSucess::SortUnits(int key) {
    for (QAction* item : m_unitSort->actions())
        item->setChecked(item->data().toInt() == key);
    sortRows(m_units, key, true);
    showUnits();
}

// Asks the main window to open the salesman detail window, then passes it the row's salesman name
// and the stored period as ISO dates.
void TfrmSaleSucess::OpenDetail(int row) {
    if (row < 0 || row >= m_salesmen.size() || !frmMain)
        return;
    frmMain->ntManSaleSubClick();
    if (auto* detail = frmMain->Get<TFrmSaleDetail>())
        // The period the row's figures were read for, earlier date first.
        detail->ShowSalesman(m_salesmen[row].name, m_from.toString(Qt::ISODate),
                             m_to.toString(Qt::ISODate));
}

QStringList TfrmSaleSucess::titleLines(bool units) const {
    // The title line carries the stored period, followed by two empty lines.
    return {(units ? S("业务部门业绩汇总表") : S("业务员业绩汇总表")) + m_dateLine, QString(),
            QString()};
}

// The unit grid cannot be previewed until a grade summary has enabled it. Checking the chosen
// action makes the plain button repeat it. Nothing happens when PrinterReady fails.
void TfrmSaleSucess::Preview(bool units) {
    if (units && !m_unitPreview->isEnabled())
        return;
    (units ? m_unitPreview : previewMenu->actions().first())->setChecked(true);
    if (!PrinterReady())
        return;
    GridPrinter::preview(units ? *sgTotal : *sgSaler, titleLines(units), this,
                         m_entryText + (units ? S("业务部门汇总") : S("业务员汇总")));
}

// Writes the chosen grid with the same title and header texts as the preview, without a printer
// check, and returns whether the PDF was written.
bool TfrmSaleSucess::SavePdf(bool units, const QString& path) {
    GridPrinter job(units ? *sgTotal : *sgSaler, titleLines(units));
    job.setPageHeader(m_entryText + (units ? S("业务部门汇总") : S("业务员汇总")));
    return job.writePdf(path, QString());
}
