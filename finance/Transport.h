#pragma once

#include "finance/TransportRules.h"

#include <QHash>
#include <QWidget>

class ExpenseSummaryPanel;
class FooterGrid;
class GroupBands;
class PagedQueryModel;
class QAction;
class TdmPublic;

// "费用管理": the expense claims by period and state, their summaries, print
// and export; approved claims go into an expense bill.
class TfrmTransport : public QWidget {
    Q_OBJECT
public:
    enum ListColumn {
        ColFinFlag,
        ColID,
        ColNo,
        ColDate,
        ColType,
        ColExpFlag,
        ColUnit,
        ColFee,
        ColMan,
        ColDesc,
        ColLeader,
        ColRemark
    };
    enum class State { New, Approved, Rejected, All };
    enum class Summary { Type, Man, Kind, Unit, State, Month };

    explicit TfrmTransport(QWidget* parent = nullptr);

    // Right 111 shows 新增, 删除 and 导入到费用开支; right 112 shows 审批.
    Q_INVOKABLE void SetRights(bool mayCreate, bool mayApprove);
    Q_INVOKABLE void Refresh();
    void SetPeriod(ListPeriod period);
    void SetState(State state);

    void AddClaims();
    void Approve();
    void DeleteClaim();
    void ImportToExpense();
    void Summarise(Summary summary);
    void PrintPreview();
    void Print();
    void ExportToExcel();

    FooterGrid* grid() const { return m_grid; }
    PagedQueryModel* model() const { return m_model; }
    GroupBands* bands() const { return m_bands; }
    ExpenseSummaryPanel* summaryPanel() const { return m_summary; }
    QAction* action(const char* name) const;
    qint64 rowId(int row) const;
    // Groups the list by a result column (-1: no grouping).
    void GroupBy(int column);

private:
    void buildToolBar(class QToolBar* bar);
    bool runQuery();
    void applyDesign();
    void loadTypes();

    TdmPublic& m_dm;
    ListPeriod m_period = ListPeriod::Day;
    State m_state = State::All;
    QList<QPair<QString, QString>> m_types; // ID, name
    QString m_listStatement;
    QVariantList m_listValues;
    int m_groupColumn = -1;

    FooterGrid* m_grid = nullptr;
    PagedQueryModel* m_model = nullptr;
    GroupBands* m_bands = nullptr;
    ExpenseSummaryPanel* m_summary = nullptr;
    QList<QAction*> m_periodActions;
    QList<QAction*> m_stateActions;
    QList<QAction*> m_summaryActions;
};
