/*
 * Builds the storage-cost window: a tool bar of six buttons, a month picker, a warehouse picker, a
 * prompt panel showing the total fee, and a footer grid over a paged query of TabStoreCost.
 * LoadMonth reruns that query for the picked month and warehouse and rebuilds the column sums and
 * the panel text. Setting the month start and computing days change the table and then call
 * LoadMonth, so the grid shows the result. Export, preview and print work on the grid as it stands
 * and take their title from ReportTitle.
 */
#include "stock/StoreCostWindow.h"

#include "stock/SelTime.h"
#include "stock/StoreCostRules.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/PagedQueryModel.h"
#include "core/widgets/Progress.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns a UTF-8 literal into a QString. Every Chinese caption and message in this file goes
// through it.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The mask the footer sums of the quantity and fee columns are formatted with.
const QString SumMask = QStringLiteral("#,##0.00");

// Caption of a month in the picker only. The item data added beside it is the plain month number,
// and queries read only that, so the caption's spacing never reaches SQL.
QString monthText(int month) {
    if (month == 1)
        return S("1 月 ");
    if (month < 10)
        return QString::number(month) + S(" 月");
    return QString::number(month) + S("月");
}

} // namespace

// The model is made before buildLayout, because the grid is bound to it there. buildLayout creates
// the combo boxes that loadPlaces and LoadMonth read. loadPlaces runs before LoadMonth, so the
// first query already has a warehouse to filter on.
TfrmStoreCost::TfrmStoreCost(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(S("仓储费用计算"));
    m_model = new PagedQueryModel(dmPublic->acnDB, this);
    buildLayout();
    loadPlaces();
    LoadMonth();
    resize(760, 520);
}

// Looks up a tool bar button by the object name buildLayout gave it, such as "tbCompute". Returns
// null for a name that is not in the table.
QToolButton* TfrmStoreCost::button(const QString& name) const {
    return findChild<QToolButton*>(name);
}

void TfrmStoreCost::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    // One entry per button: its object name, its caption and the member run on click. The loop
    // below adds the buttons in table order.
    struct Button {
        const char* name;
        const char* text;
        void (TfrmStoreCost::*run)();
    };
    const Button buttons[] = {
        {"tbRefresh", "重新计算", &TfrmStoreCost::LoadMonth},
        {"tbMonthStart", "设月初值", &TfrmStoreCost::SetMonthStartClick},
        {"tbCompute", "计算仓储费用", &TfrmStoreCost::ComputeClick},
        {"tbExport", "导入到excel", &TfrmStoreCost::ExportClick},
        {"tbPreview", "打印预览", &TfrmStoreCost::PreviewClick},
        {"tbPrint", "直接打印", &TfrmStoreCost::PrintClick},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(S(b.text));
        button->setAutoRaise(true);
        // clicked carries a bool that these members do not take. Qt lets a slot take fewer
        // arguments than the signal and drops the extra one.
        connect(button, &QToolButton::clicked, this, b.run);
        barLayout->addWidget(button);
    }
    barLayout->addSpacing(12);
    barLayout->addWidget(new QLabel(S("选择月份："), bar));
    m_months = new QComboBox(bar);
    for (int month = 1; month <= 12; ++month)
        m_months->addItem(monthText(month), month);
    // The list starts at January on index 0, so the current month m is index m − 1. For May that
    // is index 4.
    m_months->setCurrentIndex(QDate::currentDate().month() - 1);
    barLayout->addWidget(m_months);
    barLayout->addWidget(new QLabel(S("选择仓库："), bar));
    m_places = new QComboBox(bar);
    m_places->setMinimumWidth(120);
    barLayout->addWidget(m_places);
    barLayout->addStretch(1);
    layout->addWidget(bar);

    m_prompt = new QLabel(this);
    m_prompt->setContentsMargins(6, 3, 6, 3);
    m_prompt->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_prompt);

    m_grid = new FooterGrid(this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    layout->addWidget(m_grid, 1);
}

void TfrmStoreCost::loadPlaces() {
    m_places->clear();
    for (const StoreCost::Warehouse& place : StoreCost::Warehouses(*dmPublic))
        m_places->addItem(place.name, place.id);
    // Picks the first warehouse, or none (index -1) when the list is empty. With none picked,
    // currentData is invalid and LoadMonth filters on StoreID 0.
    m_places->setCurrentIndex(m_places->count() > 0 ? 0 : -1);
}

void TfrmStoreCost::LoadMonth() {
    // The old sums are cleared first, so a failed query below leaves no stale footer behind.
    m_grid->clearSummaries();
    // Month and warehouse come from the combo boxes' item data. If the query fails, the panel is
    // emptied and the grid is left without sums.
    if (!m_model->setQuery(
            QStringLiteral("SELECT ID, SelDate, OldNum, InNum, OutNum, NewNum, StoreFree FROM "
                           "TabStoreCost WHERE SelMonth = ? AND StoreID = ? ORDER BY SelDate, ID"),
            {m_months->currentData().toInt(), m_places->currentData().toLongLong()})) {
        m_prompt->clear();
        return;
    }
    m_model->fetchAll(); // a month has at most 31 rows per warehouse
    m_model->setCaptions(
        {QStringLiteral("ID"), S("日期"), S("已存"), S("入库"), S("出库"), S("现存"), S("费用")});
    m_model->setCellKind(6, CellKind::Money);
    // The ID column is only the tie-breaker of the ORDER BY and stays out of sight.
    m_grid->setColumnHidden(0, true);
    const auto mask = [](const Money& total) { return DisplayFormat::format(SumMask, total); };
    // Columns 2 to 6, from 已存 to 费用, get a footer sum. The date column gets none.
    for (int column = 2; column <= 6; ++column)
        m_grid->setSummary(column, ColumnSummary::formattedSum({}, mask));
    m_grid->refreshFooter();
    // The panel repeats the fee column's footer sum, already formatted with SumMask.
    m_prompt->setText(S(" 总费用: ") + m_grid->footerText(6));
}

void TfrmStoreCost::SetMonthStartClick() {
    PromptRequest question;
    question.title = Prompt::DefaultTitle;
    question.text = S("是否要重新设置月仓储数值？");
    question.icon = PromptIcon::Question;
    question.buttons = PromptButtons::OkCancel;
    // The question defaults to No, so pressing Enter keeps the month as it is.
    question.defaultNo = true;
    if (Prompt::show(question) != PromptAnswer::Ok)
        return;
    // When SetMonthStart fails it has changed nothing. The grid is reloaded either way.
    if (!StoreCost::SetMonthStart(*dmPublic, m_months->currentData().toInt()))
        Prompt::warning(S("设置月初值失败!"));
    LoadMonth();
}

void TfrmStoreCost::ComputeClick() {
    // The range is always taken within today's month. The stored day range, the dialog and Compute
    // all receive today, not the month shown in the picker.
    const QDate today = QDate::currentDate();
    TfrmSelTime dialog(this);
    dialog.LoadDays(StoreCost::StoredDayRange(*dmPublic, today.month()), today);
    // A begin or end day of 0 means no day was picked. Nothing is computed then, but the grid is
    // still reloaded below.
    if (ModalRunner::exec(dialog) == QDialog::Accepted && dialog.BeginDay() > 0 &&
        dialog.EndDay() > 0) {
        // Counts the days in the range in either order: begin 5 and end 3 give |3 − 5| + 1 = 3
        // days. That times the number of warehouses is the progress total, which matches Compute's
        // one step per warehouse and day.
        const int days = std::abs(dialog.EndDay() - dialog.BeginDay()) + 1;
        const auto places = StoreCost::Warehouses(*dmPublic).size();
        TfrmProgress progress(this);
        progress.StartProgress(int(places) * days, S("计算仓储费用"));
        progress.show();
        // Emitted only after show(), so a listener receives a window that is already visible.
        emit progressShown(&progress);
        const bool done = StoreCost::Compute(*dmPublic, today, dialog.BeginDay(), dialog.EndDay(),
                                             [&progress] { progress.StepProgress(true); });
        progress.StepProgress(false);
        if (!done)
            Prompt::warning(S("仓储费用计算失败!"));
    }
    LoadMonth();
}

// Serves as the export file name and as the heading of printed and previewed pages.
QString TfrmStoreCost::ReportTitle() const {
    return m_months->currentText() + S(" , ") + m_places->currentText() + S(" 费用计算表");
}

void TfrmStoreCost::ExportClick() {
    // An empty grid has nothing to export.
    if (m_model->rowCount() == 0)
        return;
    // Only the folder of the exporter's default path is kept. The proposed file name is always
    // ReportTitle plus ".xlsx".
    const QString folder = QFileInfo(GridExporter::defaultPath(ReportTitle())).path();
    const QString proposed = folder + QLatin1Char('/') + ReportTitle() + QStringLiteral(".xlsx");
    QFileDialog dialog(this, QString(), proposed, GridExporter::Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(proposed);
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    // The sheet is titled with the window title, not the report title. The exporter's error text
    // is appended to the warning.
    if (!GridExporter::write(*m_grid, dialog.selectedFiles().constFirst(), windowTitle(), &error))
        Prompt::warning(S("导出失败！") + error);
}

void TfrmStoreCost::PreviewClick() {
    // Stops silently unless PrinterReady returns true. The same holds for PrintClick.
    if (!PrinterReady())
        return;
    GridPrinter::preview(*m_grid, {ReportTitle(), QString()}, this);
}

void TfrmStoreCost::PrintClick() {
    if (!PrinterReady())
        return;
    GridPrinter::printTo(*m_grid, {ReportTitle(), QString()}, windowTitle());
}
