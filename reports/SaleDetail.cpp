/*
 * Builds the salesman sales-detail window: every counted sales line and sales-return line of a
 * period, for all salesmen or one, with sums of quantity and amount in the footers and a totals
 * panel grouped by client, salesman, product or organisation level. sideOf writes each side's
 * lines, sidesSql joins the two sides with UNION ALL and collects their bound values, and
 * withNames adds the names shown. detailPage fetches one grid page at a time, and ShowTotals
 * groups the whole detail. LoadDetail copies the date editors into m_from and m_to, and every
 * statement built afterwards reads those fields. m_loading stops a change to the salesman picker
 * from reloading while the code itself fills or sets the picker.
 */
#include "reports/SaleDetail.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ConditionPanel.h"
#include "core/reports/ReportSql.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/FooterGrid.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Turns a UTF-8 literal into a QString; every caption and format string in this file is written in
// UTF-8.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The footers and amountColumn refer to columns by their position in the list below, so Qty must
// stay at 9 and Amount at 10. The three hidden columns at 11 to 13 carry the raw salesman key and
// the ordering keys that the totals and paging read.
LedgerLayout detailLayout() {
    LedgerLayout layout;
    layout.caption = S("业务员销售明细表");
    auto text = [](const char* field, const char* caption, int width) {
        return LedgerColumn{field, S(caption), width, LedgerColumn::Text, S(caption)};
    };
    layout.columns = {
        text("ManID", "业务员编号", 80),
        text("ManName", "业务员姓名", 80),
        text("RowDate", "日期", 85),
        text("BillNo", "单据编号及摘要", 130),
        text("ClientName", "客户名称", 120),
        text("ProductName", "商品名称", 110),
        text("Specs", "规格", 70),
        text("TypeName", "种类", 70),
        text("Unit", "单位", 40),
        {"Qty", S("销售数量"), 80, LedgerColumn::Quantity, S("销售数量")},
        {"Amount", S("销售金额"), 100, LedgerColumn::Money, S("销售金额")},
        {"SalesmanID", QStringLiteral("SalesmanID"), 0, LedgerColumn::Hidden, {}},
        {"Part", QStringLiteral("Part"), 0, LedgerColumn::Hidden, {}},
        {"LineID", QStringLiteral("LineID"), 0, LedgerColumn::Hidden, {}},
    };
    layout.amountColumn = 10;
    // Each format holds a positive section and a negative section separated by ';'. Quantities
    // show three decimals and amounts show two with a currency sign.
    layout.footers = {{9, LedgerFooter::Sum, S(",0.000;-,0.000"), "Qty", nullptr},
                      {10, LedgerFooter::Sum, S("￥,0.00;-￥,0.00"), "Amount", nullptr}};
    return layout;
}

// The lines of one side: the sales of counted bills (amount −TotMoney
// times the bill's rebate, none counting 1) or the counted returns (shown
// negative, no rebate), with the keys the names are read by.
QString sideOf(bool sales, const QString& manCondition, bool figuresOnly = false) {
    // The table alias of this side's bill header. The ManID and ClientID reads below come from
    // this alias.
    const QString header = sales ? QStringLiteral("s") : QStringLiteral("b");
    const QString amount =
        sales ? QStringLiteral("CASE WHEN s.Rebate IS NULL THEN -d.TotMoney ELSE CAST(-d.TotMoney "
                               "* s.Rebate AS NUMERIC(19, 4)) END")
              : QStringLiteral("-d.TotMoney");
    const QString from =
        sales ? QStringLiteral("tabSales s JOIN TabStoreDuct d ON d.PID = s.SaleID AND "
                               "d.WinFlag = 1")
              : QStringLiteral("tabSaleBack b JOIN TabStoreDuct d ON d.PID = b.SaleBackID AND "
                               "d.WinFlag = 3");
    const QString day = sales ? QStringLiteral("s.SaleTime") : QStringLiteral("b.SaleBackTime");
    const QString number = sales ? QStringLiteral("s.SaleNO") : QStringLiteral("b.SaleBackNo");
    const QString counted = sales ? ReportSql::counted(QStringLiteral("s"))
                                  : ReportSql::returnCounted(QStringLiteral("b"));
    // Half-open period: from the start of the first day up to, but not including, the start of the
    // day after the last. The placeholders run start, end, then the optional ManID placeholder
    // from manCondition, and sidesSql appends its values in that same order.
    const QString where = QStringLiteral(" WHERE %1 >= ? AND %1 < ? AND ").arg(day) + counted +
                          QStringLiteral(" AND ") + ReportSql::counted(QStringLiteral("d")) +
                          manCondition;
    // Footer variant: only the two figures, with no keys or names, because the footers only sum
    // them.
    if (figuresOnly)
        return QStringLiteral("SELECT -d.SNumber AS Qty, ") + amount +
               QStringLiteral(" AS Amount FROM ") + from + where;
    // Part is 0 on sales lines and 1 on return lines. Together with the line's ID it gives the
    // detail a complete order, with all sales before all returns.
    return QStringLiteral("SELECT %1.ManID AS ManID, %2 AS RowDay, %3 AS BillNo, %1.ClientID AS "
                          "ClientID, d.DuctID AS DuctID, d.CUnit AS Unit, -d.SNumber AS Qty, %4 "
                          "AS Amount, %5 AS Part, d.ID AS LineID FROM %6")
               .arg(header, day, number, amount, sales ? QStringLiteral("0") : QStringLiteral("1"),
                    from) +
           where;
}

// The lines of `lines` with the names they show: the names are joined only
// to the lines given, not inside each side.
QString withNames(const QString& lines) {
    // A ManID of '-1' is shown as an empty text, while SalesmanID keeps the raw key for the
    // organisation-level totals. All name joins are LEFT JOINs, so a line whose client, product or
    // type is missing stays with empty names. The type join compares the type ID as text with the
    // product's TypeID.
    return QStringLiteral(
               "SELECT CASE WHEN l.ManID = '-1' THEN '' ELSE l.ManID END AS ManID, m.ManName AS "
               "ManName, CAST(DateText(l.RowDay) AS VARCHAR(10)) AS RowDate, l.BillNo AS BillNo, "
               "c.ClientName AS ClientName, p.ProductName AS ProductName, p.specs AS Specs, "
               "t.prdtName AS TypeName, l.Unit AS Unit, l.Qty AS Qty, l.Amount AS Amount, "
               "l.ManID AS SalesmanID, l.Part AS Part, l.LineID AS LineID FROM (") +
           lines +
           QStringLiteral(") l LEFT JOIN tabMan m ON m.ManID = l.ManID LEFT JOIN tabClient c ON "
                          "c.ID = l.ClientID LEFT JOIN tabProduct p ON p.ID = l.DuctID LEFT JOIN "
                          "tabPrdtType t ON CAST(t.PrdtTypeId AS VARCHAR(20)) = p.TypeID");
}

} // namespace

// Hides the base window's query and locate buttons, drops its double-click handler and hides its
// condition panel. It then inserts a row of totals menu, period and salesman picker as the second
// item of the base layout, which it expects to be a QVBoxLayout.
TFrmSaleDetail::TFrmSaleDetail(QWidget* parent) : LedgerWindow(detailLayout(), parent) {
    setObjectName(S("FrmSaleDetail"));
    hideButton(QStringLiteral("tbQuery"));
    hideButton(QStringLiteral("tbLocate"));
    disconnect(grid(), &QAbstractItemView::doubleClicked, this, nullptr);
    panel()->hide();

    auto* range = new QHBoxLayout;
    range->setContentsMargins(4, 2, 4, 2);
    auto* totalsButton = new QToolButton(this);
    totalsButton->setObjectName(S("tbTotals"));
    totalsButton->setText(S("汇总"));
    totalsButton->setPopupMode(QToolButton::InstantPopup);
    totalsMenu = new QMenu(this);
    // ShowTotals checks menu entries by position with int(key), so entries must be added in
    // TotalKey order: Client 0, Salesman 1, Product 2.
    auto addTotal = [&](const char* caption, TotalKey key) {
        QAction* item = totalsMenu->addAction(S(caption));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, key] { ShowTotals(key); });
    };
    addTotal("按客户名称汇总", TotalKey::Client);
    addTotal("按销售人员编号汇总", TotalKey::Salesman);
    addTotal("按商品名称汇总", TotalKey::Product);
    gradeMenu = totalsMenu->addMenu(S("按组织级别汇总"));
    totalsButton->setMenu(totalsMenu);
    range->addWidget(totalsButton);
    const QDate today = QDate::currentDate();
    auto dateField = [&](const char* caption, const char* name, const QDate& day) {
        auto* edit = new DateInput(day, this);
        edit->setObjectName(S(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        range->addWidget(new QLabel(S(caption), this));
        range->addWidget(edit);
        return edit;
    };
    // The period starts as the first day of the current month through today. For example, if today
    // is the 17th, the period is the 1st to the 17th of this month.
    dtpFrom = dateField("　时间从：", "dtpFrom", QDate(today.year(), today.month(), 1));
    dtpTo = dateField("　到", "dtpTo", today);
    range->addWidget(new QLabel(S("业务员姓名："), this));
    pedtMan = new QComboBox(this);
    pedtMan->setObjectName(S("pedtMan"));
    pedtMan->setMinimumWidth(120);
    range->addWidget(pedtMan);
    range->addStretch(1);
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->insertLayout(1, range);

    // The totals panel under the detail, hidden until totals are built.
    totalsPanel = new QWidget(this);
    totalsPanel->setObjectName(S("plTotal"));
    auto* panelLayout = new QVBoxLayout(totalsPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QHBoxLayout;
    totalsTitle = new QLabel(totalsPanel);
    totalsTitle->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(totalsTitle, 1);
    auto* close = new QToolButton(totalsPanel);
    close->setObjectName(S("btnCloseTotals"));
    close->setText(S("×"));
    close->setToolTip(S("关闭"));
    connect(close, &QToolButton::clicked, totalsPanel, &QWidget::hide);
    titleRow->addWidget(close);
    panelLayout->addLayout(titleRow);
    // Three columns: key text, total quantity and total amount. Each figure item keeps its Money
    // value under Qt::UserRole, and sorting and the footers read that value rather than the
    // formatted text.
    m_totals = new QStandardItemModel(0, 3, this);
    m_totals->setHorizontalHeaderLabels({S("汇总信息"), S("累计数量"), S("累计金额")});
    dxtlSale = new FooterGrid(totalsPanel);
    dxtlSale->setObjectName(S("dxtlSale"));
    dxtlSale->setModel(m_totals);
    dxtlSale->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxtlSale->verticalHeader()->hide();
    dxtlSale->setColumnWidth(0, 200);
    dxtlSale->setColumnWidth(1, 110);
    dxtlSale->setColumnWidth(2, 130);
    // A click on any header of the totals grid goes to SortTotals with that column's index.
    connect(dxtlSale->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFrmSaleDetail::SortTotals);
    panelLayout->addWidget(dxtlSale);
    outer->addWidget(totalsPanel, 1);
    totalsPanel->hide();

    // Both menus and the picker are filled before the picker's change signal is connected, so
    // filling them starts no load. The single LoadDetail at the end shows the first period.
    BuildGradeMenu();
    fillPick();
    connect(pedtMan, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            LoadDetail();
    });
    LoadDetail();
}

// Adds one checkable entry per level, from 0 through the highest GradeNo in tabOrg. For example, a
// maximum of 2 gives three entries, for levels 0, 1 and 2, so an entry's position equals its
// level. A failed query, no rows or a NULL maximum leaves the menu empty.
void TFrmSaleDetail::BuildGradeMenu() {
    gradeMenu->clear();
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT MAX(GradeNo) FROM tabOrg"), {}, 1) ||
        query.eof() || query.isNull(0))
        return;
    const int deepest = query.integer(0);
    for (int level = 0; level <= deepest; ++level) {
        QAction* item = gradeMenu->addAction(S("第 ") + QString::number(level) + S(" 级别"));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this,
                [this, level] { ShowTotals(TotalKey::Level, level); });
    }
}

// The first entry, with empty data, stands for all salesmen. The others carry ManID as data and
// ManName as text, in ManID order. m_loading is set while clearing and adding so that index
// changes do not reload the detail. A failed query leaves only the first entry.
void TFrmSaleDetail::fillPick() {
    m_loading = true;
    pedtMan->clear();
    pedtMan->addItem(S("所有业务员"), QString());
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT ManID, ManName FROM tabMan ORDER BY ManID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtMan->addItem(query.text(1), query.text(0));
    pedtMan->setCurrentIndex(0);
    m_loading = false;
}

// Index 0, or an empty picker, gives an empty ID, and an empty ID adds no salesman condition to
// the statement.
QString TFrmSaleDetail::pickedManId() const {
    return pedtMan->currentIndex() > 0 ? pedtMan->currentData().toString() : QString();
}

// Only the first ten characters of each date are parsed, so any time part is ignored, and an
// unparsable date leaves its editor unchanged. A name that is not found gives -1, and a match on
// the all-salesmen entry gives 0; both select index 0. m_loading keeps the index change from
// loading, so the detail loads exactly once, at the end.
void TFrmSaleDetail::ShowSalesman(const QString& name, const QString& from, const QString& to) {
    const QDate first = QDate::fromString(from.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(to.left(10), QStringLiteral("yyyy-MM-dd"));
    if (first.isValid())
        dtpFrom->setDate(first);
    if (last.isValid())
        dtpTo->setDate(last);
    m_loading = true;
    const int entry = pedtMan->findText(name, Qt::MatchExactly);
    pedtMan->setCurrentIndex(entry > 0 ? entry : 0);
    m_loading = false;
    LoadDetail();
}

// Values are appended twice, once per side, in placeholder order. With a salesman picked there are
// six: start, end, ManID for sales, then start, end, ManID for returns; without one there are
// four. The period comes from m_from and m_to, not from the editors.
QString TFrmSaleDetail::sidesSql(QVariantList& values, bool figuresOnly) const {
    const QString man = pickedManId();
    for (int side = 0; side < 2; ++side) {
        values << ReportSql::dayStart(m_from) << ReportSql::dayAfter(m_to);
        if (!man.isEmpty())
            values << man;
    }
    // The salesman condition is placed on each side's own header alias, s or b, and is empty when
    // no salesman is picked.
    auto manCondition = [&man](const char* alias) {
        return man.isEmpty() ? QString()
                             : QString(QStringLiteral(" AND ") + QString::fromLatin1(alias) +
                                       QStringLiteral(".ManID = ?"));
    };
    return sideOf(true, manCondition("s"), figuresOnly) + QStringLiteral(" UNION ALL ") +
           sideOf(false, manCondition("b"), figuresOnly);
}

// The whole named detail, unordered and unpaged; ShowTotals groups over it.
QString TFrmSaleDetail::detailSql(QVariantList& values) const {
    return withNames(sidesSql(values));
}

PagedQueryModel::KeyedPage TFrmSaleDetail::detailPage(int offset, int limit) const {
    // The page's lines are picked and ordered before any name is joined: a
    // month holds tens of thousands of lines, a page a few hundred, and a
    // planner does not carry the page's limit through the name joins. Each
    // page sorts the period's lines again, as the first does: a key after the
    // last line read would let a planner walk the lines' whole key range.
    PagedQueryModel::KeyedPage page;
    // The limit and offset placeholders follow every placeholder of the two sides in the text, so
    // their values are appended after the values sidesSql adds.
    const QString lines = QStringLiteral("SELECT * FROM (") + sidesSql(page.values) +
                          QStringLiteral(") u ORDER BY u.Part, u.LineID LIMIT ? OFFSET ?");
    page.values << limit << offset;
    // Sales first, then returns, each in the order of its lines.
    page.statement =
        QStringLiteral("SELECT ManID, ManName, RowDate, BillNo, ClientName, ProductName, Specs, "
                       "TypeName, Unit, Qty, Amount, SalesmanID, Part, LineID FROM (") +
        withNames(lines) + QStringLiteral(") r ORDER BY Part, LineID");
    return page;
}

// The editors' dates are stored before any statement is built, because sidesSql, ShowTotals and
// the titles read m_from and m_to. Existing totals belong to the previous period, so they are
// emptied and their panel is hidden.
void TFrmSaleDetail::LoadDetail() {
    m_from = dtpFrom->date();
    m_to = dtpTo->date();
    LedgerStatement statement;
    statement.pages = [this](int offset, int limit) { return detailPage(offset, limit); };
    // The footers sum the same lines without reading names for them.
    statement.footerSql = sidesSql(statement.footerValues, true);
    m_totals->removeRows(0, m_totals->rowCount());
    totalsPanel->hide();
    RunLedger(statement);
}

// The detail's values come first and the level is appended after them, because the level
// placeholder sits in the join that follows the detail in the statement. The menu checks, the
// title and the footers are then updated to match the key.
void TFrmSaleDetail::ShowTotals(TotalKey key, int level) {
    QVariantList values;
    const QString detail = detailSql(values);
    QString keyColumn;
    QString join;
    QString title;
    switch (key) {
    case TotalKey::Client:
        keyColumn = QStringLiteral("r.ClientName");
        title = S("客户");
        break;
    case TotalKey::Salesman:
        keyColumn = QStringLiteral("r.ManName");
        title = S("业务员");
        break;
    case TotalKey::Product:
        keyColumn = QStringLiteral("r.ProductName");
        title = S("商品");
        break;
    case TotalKey::Level:
        // A staff number begins with its unit's number: each row goes to the
        // unit of that level whose number begins its salesman's.
        keyColumn = QStringLiteral("o.OrgName");
        // A salesman row goes to every unit of the chosen level whose OrgID is a prefix of its
        // SalesmanID. A row that matches no unit drops out of these totals.
        join = QStringLiteral(" JOIN tabOrg o ON o.GradeNo = ? AND SUBSTR(r.SalesmanID, 1, "
                              "LENGTH(o.OrgID)) = o.OrgID");
        values << level;
        title = S("组织");
        break;
    }
    // Totals in the order their keys first appear in the detail.
    const QString sql =
        QStringLiteral("SELECT ") + keyColumn +
        QStringLiteral(", SUM(r.Qty), SUM(r.Amount), MIN(r.Part * 1000000000000 + r.LineID) AS "
                       "FirstSeen FROM (") +
        detail + QStringLiteral(") r") + join + QStringLiteral(" GROUP BY ") + keyColumn +
        QStringLiteral(" ORDER BY FirstSeen");
    m_totals->removeRows(0, m_totals->rowCount());
    DataQuery query(dmPublic->acnDB);
    // On failure the statement is written to the error log with an "F: " prefix, and the panel is
    // still shown with no rows.
    if (TdmPublic::ExecQuery(query, sql, values, 1)) {
        for (; !query.eof(); query.next()) {
            QList<QStandardItem*> row;
            row << new QStandardItem(query.text(0));
            // Field 1 is the quantity sum and field 2 the amount sum. Both are read as Money so
            // that the stored value keeps full precision.
            for (int field : {1, 2}) {
                const Money figure = query.money(field);
                // Quantities are formatted from their number, amounts from Money.
                auto* item = new QStandardItem(
                    field == 1 ? FormatValue(NumberKind::Quantity, figure.toDouble())
                               : FormatValue(NumberKind::Money, figure.toVariant()));
                item->setData(figure.toVariant(), Qt::UserRole);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                row << item;
            }
            m_totals->appendRow(row);
        }
    } else {
        AppendLine(TdmPublic::errorLogPath(), QStringLiteral("F: ") + sql);
    }
    // Every entry in both menus is unchecked, then only the one just shown is checked.
    // value(level) returns a null action for a level that has no entry, and in that case nothing
    // is checked.
    for (QAction* item : totalsMenu->actions() + gradeMenu->actions())
        item->setChecked(false);
    if (key == TotalKey::Level) {
        if (QAction* item = gradeMenu->actions().value(level))
            item->setChecked(true);
    } else {
        // This relies on the entries being added in the order of addTotal's calls, so that a key's
        // value is its position.
        totalsMenu->actions().at(int(key))->setChecked(true);
    }
    totalsTitle->setText(key == TotalKey::Level ? QString(title + S("级别为(") +
                                                          QString::number(level) + S(")的统计表"))
                                                : QString(title + S("销售统计表")));
    fillTotals();
    totalsPanel->show();
}

// The footer shows each figure column's sum as a plain number. It reads the Money in UserRole,
// counts a missing one as zero and skips any value below zero.
void TFrmSaleDetail::fillTotals() {
    // The footers add only the figures not below zero.
    for (int column : {1, 2}) {
        Money sum;
        for (int row = 0; row < m_totals->rowCount(); ++row) {
            const Money figure = Money::fromVariant(m_totals->item(row, column)->data(Qt::UserRole))
                                     .value_or(Money());
            if (!(figure < Money()))
                sum += figure;
        }
        // Plain number text: no separators, no trailing zeros.
        QString text = sum.toString(4);
        // Trailing zeros are cut only when a point is present, so "1200" keeps its zeros. For
        // example, "12.5000" becomes "12.5", and "12.0000" becomes "12." and then "12".
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        dxtlSale->setSummary(column, ColumnSummary::fixed(text));
    }
    dxtlSale->refreshFooter();
}

// The key column sorts by text in the current direction without flipping it. A figure column flips
// the direction first, so the first click sorts descending, then takes out every row and
// stable-sorts it by its Money units divided by 100. Rows that compare equal after that division
// keep their previous order.
void TFrmSaleDetail::SortTotals(int column) {
    if (column == 0) {
        m_totals->sort(0, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        return;
    }
    m_ascending = !m_ascending;
    QList<QList<QStandardItem*>> rows;
    while (m_totals->rowCount() > 0)
        rows << m_totals->takeRow(0);
    auto cents = [column](const QList<QStandardItem*>& row) {
        return Money::fromVariant(row[column]->data(Qt::UserRole)).value_or(Money()).units() / 100;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        return m_ascending ? cents(a) < cents(b) : cents(b) < cents(a);
    });
    for (const auto& row : rows)
        m_totals->appendRow(row);
    dxtlSale->horizontalHeader()->setSortIndicator(column, m_ascending ? Qt::AscendingOrder
                                                                       : Qt::DescendingOrder);
    fillTotals();
}

// Uses the picker's current text, which is the all-salesmen entry's text when none is picked,
// followed by the caption and the stored period.
QString TFrmSaleDetail::ExportName() const {
    return pedtMan->currentText() + S("业务员销售明细表 ") +
           m_from.toString(QStringLiteral("yyyy-MM-dd")) + S("到") +
           m_to.toString(QStringLiteral("yyyy-MM-dd"));
}

// Two title lines, the second always empty. The first names the salesman only when a salesman
// other than the first entry is picked.
QStringList TFrmSaleDetail::TitleLines() const {
    const QString period = S("从") + m_from.toString(QStringLiteral("yyyy-MM-dd")) + S("到") +
                           m_to.toString(QStringLiteral("yyyy-MM-dd"));
    if (pedtMan->currentIndex() > 0)
        return {S("业务员") + pedtMan->currentText() + S("销售明表") + period, QString()};
    return {S("业务员销售明细表") + period, QString()};
}
