#pragma once

#include "finance/TransportRules.h"

#include <QDate>
#include <QPair>
#include <QWidget>

class ExpenseSummaryPanel;
class FooterGrid;
class GroupBands;
class PagedQueryModel;
class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QToolButton;
class TdmPublic;
struct TemplateData;

// "运输管理": the transport records by period (edit mode: new, change,
// delete, arrived) or one delivery sheet per carrier and warehouse of a day
// (query mode), with summaries, print and export.
class TfrmTranUnit : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Edit, Query };
    // Result columns of the list, in order.
    enum ListColumn {
        ColID,
        ColIsto,
        ColFinFlag,
        ColTranNo,
        ColUnitName,
        ColPlaceName,
        ColRecDate,
        ColToDate,
        ColTranType,
        ColAcceptMan,
        ColGoWhere,
        ColTranMan,
        ColTel,
        ColGoodNum,
        ColPayType,
        ColPayMoney,
        ColGoodDesc,
        ColRemark,
        ColTranUnitID,
        ColStoreID
    };
    // The summaries of 汇总计算, in menu order.
    enum class Summary { Settled, Carrier, Month, Mode, Settlement };

    explicit TfrmTranUnit(QWidget* parent = nullptr);
    ~TfrmTranUnit() override;

    // 刷新: the period query (edit mode) or today's pages (query mode).
    Q_INVOKABLE void Refresh();
    void SetMode(Mode mode);
    Mode mode() const { return m_mode; }
    void SetPeriod(ListPeriod period);
    void SetDates(const QDate& from, const QDate& to);
    // Query mode: the pages of a day.
    void ShowDay(const QDate& day);

    void NewRecord();
    void EditRecord();
    void DeleteRecords();
    void ToggleArrived();
    void Summarise(Summary summary);
    void PriorPage();
    void NextPage();
    // Groups the list by a result column (-1: no grouping).
    void GroupBy(int column);
    void Print();
    void ExportToExcel();

    // The delivery sheet of the page shown: Cell1 to Cell8 common, Cell9 to
    // Cell17 per listed record.
    TemplateData DeliverySheet() const;

    FooterGrid* grid() const { return m_grid; }
    PagedQueryModel* model() const { return m_model; }
    GroupBands* bands() const { return m_bands; }
    ExpenseSummaryPanel* summaryPanel() const { return m_summary; }
    QString pageText() const;
    int pageCount() const { return int(m_pages.size()); }
    // The list's statement without its order, and its values.
    QString listStatement() const { return m_listStatement; }
    QVariantList listValues() const { return m_listValues; }
    // The ID of a listed row.
    qint64 rowId(int row) const;

private:
    void buildToolBar(class QToolBar* bar);
    bool runPeriodQuery();
    bool showList(const SqlCondition& condition);
    void showPage();
    void applyDesign();
    void loadGroupFigures();
    TranBillRec rowRecord(int row) const;
    void openEditor(bool isNew, const TranBillRec& record);
    QList<int> selectedRows() const;
    void updateModeControls();

    TdmPublic& m_dm;
    Mode m_mode = Mode::Edit;
    ListPeriod m_period = ListPeriod::Range;
    QStringList m_modes;       // code list 3
    QStringList m_settlements; // code list 7
    QList<QPair<QString, QString>> m_pages;
    int m_page = 0;
    int m_groupColumn = -1;
    QString m_listStatement;
    QVariantList m_listValues;

    FooterGrid* m_grid = nullptr;
    PagedQueryModel* m_model = nullptr;
    GroupBands* m_bands = nullptr;
    ExpenseSummaryPanel* m_summary = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLabel* m_pageLabel = nullptr;
    QList<QAction*> m_editActions;
    QList<QAction*> m_queryActions;
    QList<QAction*> m_periodActions;
    QList<QAction*> m_summaryActions;
    bool m_settingDates = false;
};
