#include "reports/StoreDuct.h"

#include "core/pickers/PickerFilter.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/reports/ConditionPanel.h"
#include "core/reports/QryCont.h"
#include "core/reports/ReportSql.h"
#include "core/shell/DocumentJump.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

LedgerLayout productLayout() {
    LedgerLayout layout;
    layout.caption = S("商品明细帐");
    layout.columns = {
        {"Seq", "序号", 50, LedgerColumn::Text, "序号"},
        {"RowDate", "时间", 90, LedgerColumn::Text, "时间"},
        {"Summary", "摘要", 124, LedgerColumn::Text, "摘要"},
        {"PlaceName", "仓库", 75, LedgerColumn::Text, "仓库"},
        {"ProductText", "品名（规格）", 115, LedgerColumn::Text, "商品"},
        {"CUnit", "单位", 50, LedgerColumn::Text, {}},
        {"BillNo", "单据号", 120, LedgerColumn::Text, "单据号"},
        {"InQty", "入库数量", 70, LedgerColumn::Quantity, "入库数量"},
        {"OutQty", "出库数量", 70, LedgerColumn::Quantity, "出库数量"},
        {"Stock", "库存数量", 80, LedgerColumn::Quantity, "库存数量"},
        {"WinFlag", "winflag", 0, LedgerColumn::Hidden, {}},
        {"Quantity", "Quantity", 0, LedgerColumn::Hidden, {}},
        {"Counted", "Counted", 0, LedgerColumn::Hidden, {}},
        {"LineID", "LineID", 0, LedgerColumn::Hidden, {}},
    };
    layout.amountColumn = 11;
    layout.countedColumn = 12;
    layout.cellRuleFrom = 8;
    layout.panelLines = 3;
    layout.footers = {{0, LedgerFooter::Count, {}, nullptr, nullptr},
                      {7, LedgerFooter::Sum, {}, "InQty", nullptr},
                      {8, LedgerFooter::Sum, {}, "OutQty", nullptr},
                      {9, LedgerFooter::Difference, {}, "InQty", "OutQty"}};
    return layout;
}

// The document each movement kind opens, by the line's remark.
// A kind an import fills opens the document of the row's line by its ID
// (`header`: the header's ID by the line's ID): another set's document may
// carry the number of one of this set's own. Others open by number.
struct Jump {
    QList<const char*> remarks;
    int right;
    const char* handler;
    const char* windowClass;
    const char* header;
};
const char* const ComeInOfLine = "SELECT h.ComeInID FROM TabStoreDuct d JOIN tabComeIn h ON "
                                 "h.WholeNo = d.WholeNo WHERE d.ID = ?";
const Jump Jumps[] = {
    {{"商品入库"}, 302, "dxbtnRecProductClick", "TfrminStoreBill", ComeInOfLine},
    {{"商品盘盈", "商品盘亏"},
     303,
     "dxbtnCheckClick",
     "TfrmCheckBill",
     "SELECT h.ID FROM TabStoreDuct d JOIN tabCheck h ON h.WholeNo = d.WholeNo WHERE d.ID = ?"},
    {{"商品入库(调拨)", "商品出库(调拨)"}, 304, "dxbtnMoveClick", "TfrmMoveBill", ComeInOfLine},
    {{"领料出库"}, 305, "dxbtnDrawClick", "TfrmDrawBill", ComeInOfLine},
    {{"退料入库"}, 306, "dxbtnSendBackClick", "TfrmSendDrawbackBill", ComeInOfLine},
    {{"商品组装", "商品拆卸"}, 307, "dxbtnAssembleClick", "TfrmAssembleBill", nullptr},
    {{"进货入库"}, 402, "tbComeInClick", "TfrmComeInBill", ComeInOfLine},
    {{"进货退货"},
     404,
     "tbComeInBackClick",
     "TfrmComeInBackBill",
     "SELECT h.ComeInBackID FROM TabStoreDuct d JOIN tabComeInBack h ON h.WholeNo = d.WholeNo "
     "WHERE d.ID = ?"},
    {{"销售退货"},
     408,
     "tbSaleBackClick",
     "TfrmSaleBackBill",
     "SELECT h.SaleBackID FROM TabStoreDuct d JOIN tabSaleBack h ON h.WholeNo = d.WholeNo WHERE "
     "d.ID = ?"},
};

} // namespace

TfrmStoreDuct::TfrmStoreDuct(QWidget* parent) : LedgerWindow(productLayout(), parent) {
    // Before any choice: the current month and a product list naming none.
    m_c = ReportConditions::currentMonth();
    m_c.productIds = {-1};
}

void TfrmStoreDuct::ShowProduct(const QString& ids, const QString& name, const QString& from,
                                const QString& to) {
    ReportConditions c;
    c.productIds = ReportLists::ids(ids);
    if (!name.isEmpty())
        c.productNames = {name};
    c.from = m_c.from;
    c.to = m_c.to;
    ReportLists::takePeriod(c.from, c.to, ReportLists::day(from), ReportLists::day(to));
    ShowConditions(c);
}

void TfrmStoreDuct::ShowConditions(const ReportConditions& conditions) {
    m_c = conditions;
    if (m_c.to < m_c.from)
        std::swap(m_c.from, m_c.to);
    LoadLedger();
}

void TfrmStoreDuct::showPanel() {
    QString first;
    if (!m_c.productTypeCodes.isEmpty() && m_c.productIds.isEmpty())
        first = S("所选商品类别：") + ReportLists::shown(m_c.typeNames);
    else if (!m_c.productNames.isEmpty())
        first = S("所选商品名称：") + ReportLists::shown(m_c.productNames);
    else
        first = S("所选商品名称：(全部商品)");
    const QString second = m_c.placeNames.isEmpty()
                               ? S("所选仓库名称：(全部仓库)")
                               : QString(S("所选仓库名称：") + ReportLists::shown(m_c.placeNames));
    panel()->setLines(
        {first, second,
         S("所选时间范围：从 [") + m_c.fromText() + S("] 到 [") + m_c.toText() + S("]")});
}

void TfrmStoreDuct::LoadLedger() {
    showPanel();
    RunLedger(Statement());
}

void TfrmStoreDuct::ChooseRange() {
    TfrmQryCont dialog(this);
    dialog.SetMode(2);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    ShowConditions(dialog.conditions());
}

QString TfrmStoreDuct::openingProducts() const {
    return ReportLists::shown(m_c.productNames) + ReportLists::shown(m_c.typeNames);
}

QString TfrmStoreDuct::linesCondition(QVariantList& values) const {
    // A product list conditions the rows; only without one the type list does.
    QString text;
    if (!m_c.productIds.isEmpty())
        text += ReportSql::andIn(QStringLiteral("d.DuctID"), ReportLists::bound(m_c.productIds),
                                 values);
    else if (!m_c.productTypeCodes.isEmpty())
        text += ReportSql::andIn(QStringLiteral("p.TypeID"),
                                 ReportLists::bound(m_c.productTypeCodes), values);
    text += ReportSql::andIn(QStringLiteral("d.PlaceID"), ReportLists::bound(m_c.placeIds), values);
    return text;
}

QString TfrmStoreDuct::productJoin() const {
    // The products are joined where a type is chosen; otherwise the figures
    // read the lines alone (an index walk, no join of every line), and the
    // rows name their products by an outer join, so every line counts alike.
    return m_c.productIds.isEmpty() && !m_c.productTypeCodes.isEmpty()
               ? QStringLiteral(" JOIN tabProduct p ON p.ID = d.DuctID")
               : QString();
}

QString TfrmStoreDuct::openingSql(QVariantList& values) const {
    values << ReportSql::dayStart(m_c.from);
    return QStringLiteral("(SELECT COALESCE(SUM(d.SNumber), 0) FROM TabStoreDuct d") +
           productJoin() + QStringLiteral(" WHERE d.RecDate < ? AND d.WinFlag < 12 AND ") +
           ReportSql::counted(QStringLiteral("d")) + linesCondition(values) + QLatin1Char(')');
}

QVariant TfrmStoreDuct::openingQuantity() const {
    QVariantList values;
    const QString sql = QStringLiteral("SELECT ") + openingSql(values);
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, sql, values, 1) || query.eof())
        return {};
    return query.money(0).toVariant();
}

QString TfrmStoreDuct::openingTerm(const QVariant& opening, QVariantList& values) const {
    if (opening.isNull())
        return openingSql(values);
    values << opening;
    return QStringLiteral("CAST(? AS NUMERIC(19,4))");
}

LedgerStatement TfrmStoreDuct::statementUpTo(const QVariant& opening, const QVariant& after) const {
    const QString products = openingProducts();
    LedgerStatement statement;
    QVariantList& values = statement.values;
    // The opening's words come first among the values, in the order of the statement.
    values << m_c.fromText()
           << (m_c.productNames.size() + m_c.typeNames.size() > 1 ? S("『期初库存数量总计』")
                                                                  : S("『期初库存数量』"))
           << ReportLists::shown(m_c.placeNames) << products;
    const QString openingRow = openingTerm(opening, values);
    values << ReportSql::dayStart(m_c.from) << after;
    const QString rows =
        QStringLiteral(
            "SELECT 1, CAST(DateText(d.RecDate) AS VARCHAR(10)), CAST(d.Remark AS VARCHAR(255)), "
            "CAST(pl.PlaceName AS VARCHAR(4000)), CAST(p.ProductName || '(' || "
            "COALESCE(p.specs, '') || ')' AS VARCHAR(4000)), CAST(d.CUnit AS VARCHAR(255)), "
            "CAST(d.BillNo AS VARCHAR(255)), COALESCE(d.SNumber, 0), CASE WHEN ") +
        ReportSql::counted(QStringLiteral("d")) +
        QStringLiteral(
            " THEN 1 ELSE 0 END, d.WinFlag, d.WholeNo, d.ID FROM TabStoreDuct d LEFT JOIN "
            "tabProduct p ON p.ID = d.DuctID LEFT JOIN tabPlace pl ON pl.ID = d.PlaceID WHERE "
            "d.RecDate >= ? "
            "AND d.RecDate < ? AND d.WinFlag < 12") +
        linesCondition(values);
    statement.sql =
        QStringLiteral(
            "SELECT ROW_NUMBER() OVER (ORDER BY Sort, RowDate, WholeNo, LineID) - 1 AS Seq, "
            "RowDate, Summary, PlaceName, ProductText, CUnit, BillNo, CASE WHEN Quantity > 0 "
            "THEN Quantity END AS InQty, CASE WHEN Quantity > 0 THEN NULL ELSE ABS(Quantity) END "
            "AS OutQty, SUM(CASE WHEN Counted = 1 THEN Quantity ELSE 0 END) OVER (ORDER BY Sort, "
            "RowDate, WholeNo, LineID ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS "
            "Stock, WinFlag, Quantity, Counted, LineID FROM (SELECT 0 AS Sort, CAST(? AS "
            "VARCHAR(10)) AS RowDate, CAST(? AS VARCHAR(255)) AS Summary, CAST(? AS "
            "VARCHAR(4000)) AS PlaceName, CAST(? AS VARCHAR(4000)) AS ProductText, CAST('' AS "
            "VARCHAR(255)) AS CUnit, CAST('' AS VARCHAR(255)) AS BillNo, ") +
        openingRow +
        QStringLiteral(" AS Quantity, 1 AS Counted, 0 AS WinFlag, 0 AS WholeNo, 0 AS LineID "
                       "UNION ALL ") +
        rows + QStringLiteral(") r ORDER BY Sort, RowDate, WholeNo, LineID");
    return statement;
}

QVariant TfrmStoreDuct::pageBound(int lines) const {
    // The day of the last line a page needs, in the order of the lines'
    // times (the day index walks it): every line the list orders before that
    // one falls on that day or earlier.
    QVariantList values{ReportSql::dayStart(m_c.from), ReportSql::dayAfter(m_c.to)};
    const QString sql =
        QStringLiteral("SELECT d.RecDate FROM TabStoreDuct d") + productJoin() +
        QStringLiteral(" WHERE d.RecDate >= ? AND d.RecDate < ? AND d.WinFlag < 12") +
        linesCondition(values) + QStringLiteral(" ORDER BY d.RecDate LIMIT 1 OFFSET ?");
    values << std::max(lines, 1) - 1;
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, sql, values, 1) || query.eof())
        return ReportSql::dayAfter(m_c.to);
    const QDate day = SqlDialect::parseDateTime(query.value(0)).date();
    return day.isValid() ? ReportSql::dayAfter(day) : ReportSql::dayAfter(m_c.to);
}

LedgerStatement TfrmStoreDuct::Statement() const {
    // The opening stock sums every line before the period (a million at a
    // large set's end): read once here, not again by each page and the footers.
    const QVariant opening = openingQuantity();
    LedgerStatement statement = statementUpTo(opening, ReportSql::dayAfter(m_c.to));
    // A few chosen products are read whole through their own index: the walk
    // in the order of days would pass every other product's lines.
    const bool fewProducts =
        !m_c.productIds.isEmpty() && m_c.productIds.size() <= ReportSql::BoundListItems;
    // A page reads only the lines up to its last one's day: the running stock
    // of a row needs only the rows before it, and a year of every product's
    // lines is not sorted and named for the first screen.
    // The footers of every product's lines read the whole period: the first
    // page shows before them, as the summary window's does.
    statement.footersAfterPage = !fewProducts;
    if (!fewProducts)
        statement.pages = [this, opening](int offset, int limit) {
            const LedgerStatement upTo = statementUpTo(opening, pageBound(offset + limit - 1));
            // The model adds its own LIMIT after the page's.
            PagedQueryModel::KeyedPage page{QStringLiteral("SELECT * FROM (") + upTo.sql +
                                                QStringLiteral(" LIMIT ? OFFSET ?) k ORDER BY Seq"),
                                            upTo.values};
            page.values << limit << offset;
            return page;
        };
    // The footers: the opening row, then every line summed in one pass
    // (counted lines in or out by their sign), without names, numbers or order.
    QVariantList& f = statement.footerValues;
    const QString openingRow = openingTerm(opening, f);
    f << ReportSql::dayStart(m_c.from) << ReportSql::dayAfter(m_c.to);
    const QString counted = ReportSql::counted(QStringLiteral("d"));
    statement.footerSql =
        QStringLiteral("SELECT 1 AS Listed, CASE WHEN Quantity > 0 THEN Quantity END AS InQty, "
                       "CASE WHEN Quantity > 0 THEN NULL ELSE ABS(Quantity) END AS OutQty, 1 AS "
                       "Counted FROM (SELECT ") +
        openingRow +
        QStringLiteral(" AS Quantity) o UNION ALL SELECT COUNT(*), SUM(CASE WHEN d.SNumber > 0 "
                       "AND ") +
        counted +
        QStringLiteral(" THEN d.SNumber END), SUM(CASE WHEN COALESCE(d.SNumber, 0) <= 0 AND ") +
        counted + QStringLiteral(" THEN -COALESCE(d.SNumber, 0) END), 1 FROM TabStoreDuct d") +
        productJoin() +
        QStringLiteral(" WHERE d.RecDate >= ? AND d.RecDate < ? AND d.WinFlag < 12") +
        linesCondition(f);
    statement.footerRowCount = QStringLiteral("Listed");
    return statement;
}

QString TfrmStoreDuct::ExportName() const {
    return S("商品明细帐") + m_c.fromText() + S("到") + m_c.toText();
}

QStringList TfrmStoreDuct::TitleLines() const {
    return {S("起始日期: ") + m_c.fromText() + S(" 终止日期： ") + m_c.toText(), QString()};
}

void TfrmStoreDuct::Locate(int row) {
    const QString summary = cellText(row, "Summary");
    const QString number = cellText(row, "BillNo");
    const qlonglong line = cellText(row, "LineID").toLongLong();
    if (summary == S("销售出货")) {
        if (!DocumentJump::checkRight(406))
            return;
        // The sale of the line by its serial; a line whose header that does
        // not find goes by number, which finds the set's own sale only.
        DataQuery query(dmPublic->acnDB);
        bool found = TdmPublic::ExecQuery(query,
                                          QStringLiteral("SELECT h.SaleFlag, h.SaleID FROM "
                                                         "TabStoreDuct d JOIN tabSales h ON "
                                                         "h.WholeNo = d.WholeNo WHERE d.ID = ?"),
                                          {line}, 1) &&
                     !query.eof();
        if (!found)
            found = TdmPublic::ExecQuery(query,
                                         QStringLiteral("SELECT SaleFlag, SaleID FROM tabSales "
                                                        "WHERE SaleNO = ? AND ExchOrigin = 0"),
                                         {number}, 1) &&
                    !query.eof();
        if (!found)
            return;
        const bool cash = query.integer(0) != 0;
        const QString id = query.text(1);
        query.close();
        DocumentJump::openDocument(
            cash ? QStringLiteral("tbCurSaleClick") : QStringLiteral("tbSaleClick"), 0,
            cash ? "TfrmCurSaleBill" : "TfrmSaleBill", false, DocumentLoad::ById, id);
        return;
    }
    if (summary == S("商品组装") || summary == S("商品拆卸")) {
        // The production bill shares these texts with the assembly: a row of
        // one of its bills opens that bill.
        DataQuery query(dmPublic->acnDB);
        if (TdmPublic::ExecQuery(query,
                                 S("SELECT w.WorkId FROM TabStoreDuct d JOIN TabWork w ON "
                                   "w.WholeNo = d.WholeNo WHERE d.ID = ?"),
                                 {cellText(row, "LineID").toLongLong()}, 1) &&
            !query.eof()) {
            if (DocumentJump::checkRight(801))
                DocumentJump::openDocument(S("dxProductionClick"), 0, "TFrmProduce", true,
                                           DocumentLoad::ById, query.text(0));
            return;
        }
    }
    for (const Jump& jump : Jumps) {
        for (const char* remark : jump.remarks) {
            if (summary != S(remark))
                continue;
            if (!DocumentJump::checkRight(jump.right))
                return;
            // A line whose header its serial does not find goes by number.
            QString id;
            if (jump.header) {
                DataQuery query(dmPublic->acnDB);
                if (TdmPublic::ExecQuery(query, QString::fromLatin1(jump.header), {line}, 1) &&
                    !query.eof())
                    id = query.text(0);
            }
            DocumentJump::openDocument(
                QString::fromLatin1(jump.handler), 0, jump.windowClass, false,
                id.isEmpty() ? DocumentLoad::ByNo : DocumentLoad::ById, id.isEmpty() ? number : id);
            return;
        }
    }
}
