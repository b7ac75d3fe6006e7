#pragma once

#include "core/reports/LedgerWindow.h"

#include <QDate>

class DateInput;
class FooterGrid;
class QComboBox;
class QLabel;
class QMenu;
class QStandardItemModel;

// "业务员销售明细表": every sales line and sales-return line of a period, for
// all salesmen or one, and totals by client, salesman, product or
// organisation unit of one level. Reversed documents count nowhere.
class TFrmSaleDetail : public LedgerWindow {
    Q_OBJECT
public:
    explicit TFrmSaleDetail(QWidget* parent = nullptr);

    // Dates as "yyyy-mm-dd"; a name no pick entry holds lists all salesmen.
    Q_INVOKABLE void ShowSalesman(const QString& name, const QString& from, const QString& to);
    void LoadDetail();
    void LoadLedger() override { LoadDetail(); }
    void ChooseRange() override {}
    QString ExportName() const override;
    QStringList TitleLines() const override;

    // The totals by which key: client, salesman or product; or a level.
    enum class TotalKey { Client, Salesman, Product, Level };
    void ShowTotals(TotalKey key, int level = 0);
    // A click on a totals header: quantity (1) or amount (2) sorts, each
    // click the other way; the key (0) sorts by its text.
    void SortTotals(int column);

    DateInput* dtpFrom = nullptr;
    DateInput* dtpTo = nullptr;
    QComboBox* pedtMan = nullptr;
    QMenu* totalsMenu = nullptr;
    QMenu* gradeMenu = nullptr;
    QWidget* totalsPanel = nullptr;
    QLabel* totalsTitle = nullptr;
    FooterGrid* dxtlSale = nullptr;
    QStandardItemModel* totals() const { return m_totals; }

private:
    void BuildGradeMenu();
    void fillPick();
    void fillTotals();
    QString pickedManId() const;
    // The detail's two sides over the period and pick; their values appended.
    // Only quantity and amount with `figuresOnly`.
    QString sidesSql(QVariantList& values, bool figuresOnly = false) const;
    // Every line of the detail with its names, in no order.
    QString detailSql(QVariantList& values) const;
    // At most `limit` lines of the detail from line `offset` on.
    PagedQueryModel::KeyedPage detailPage(int offset, int limit) const;

    QStandardItemModel* m_totals = nullptr;
    QDate m_from;
    QDate m_to;
    // The totals' sort: ascending at start, so the first click sorts descending.
    bool m_ascending = true;
    bool m_loading = false;
};
