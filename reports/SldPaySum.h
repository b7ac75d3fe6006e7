#pragma once

#include "core/platform/Money.h"
#include "core/reports/LedgerWindow.h"
#include "core/reports/ReportConditions.h"

#include <QList>
#include <QString>

class FooterGrid;
class QLabel;
class QMenu;
class QStandardItemModel;
class QSplitter;
class QToolButton;

// One group of the level panel: a type-code prefix and its summed figures.
struct TypeNameRec {
    QString key;
    QString name;
    Money opening;
    Money increase;
    Money decrease;
    Money closing;
};

// The summary ledgers: one row per supplier, client, product, account or
// advance holder with opening, period movements and closing; the client
// price tracking table; the other income and expense lines. The mode (the
// menu's tag) decides which; a row drills into its detail ledger.
class TfrmSldPaySum : public LedgerWindow {
    Q_OBJECT
public:
    explicit TfrmSldPaySum(QWidget* parent = nullptr);
    ~TfrmSldPaySum() override;

    // Modes 0-5, 7 and 8; the columns, buttons and level menu of the mode,
    // then the first query (nothing listed until the range is chosen).
    Q_INVOKABLE void SetMode(int mode);
    int mode() const { return m_mode; }

    // "重新计算(F5)".
    void tbRefreshClick() { RunQuery(); }
    // "选择查看范围": the filter dialog of the mode, then the query.
    void tbQueryClick();
    void RunQuery();
    // The mode's statement over the conditions, as the list and its footers run it.
    static LedgerStatement Statement(int mode, const ReportConditions& conditions);
    // "定位到明细帐" and double-click: the detail ledger of the current row.
    void tbToSubClick();
    // The right of the mode's detail ledger (0: none needed).
    static int DrillRight(int mode);
    static bool CanDrill(int mode);

    // The filter as the dialog would hand it back; the query follows.
    void ApplyConditions(const ReportConditions& chosen);
    const ReportConditions& conditions() const { return m_cond; }
    bool conditionsShown() const { return m_panelShown; }

    void LoadLedger() override { RunQuery(); }
    void ChooseRange() override { tbQueryClick(); }
    QString ExportName() const override;
    QStringList TitleLines() const override;

    // Level statistics of modes 1, 2 and 8.
    QToolButton* levelButton() const { return m_btnCollect; }
    QMenu* levelMenu() const { return m_levelMenu; }
    void BuildLevelMenu(int mode);
    // Folds the rows shown into the groups of level n and shows the panel.
    void ChooseLevel(int level);
    const QList<TypeNameRec>& levels() const { return m_levels; }
    QWidget* levelPanel() const { return m_plTotal; }
    FooterGrid* levelGrid() const { return m_collectItem; }
    QStandardItemModel* levelRows() const { return m_levelModel; }
    QString levelTitle() const;

private:
    void ShowConditions();
    void CollectLevels(int level);
    void CollectEarningLevels(int level);
    void ShowLevels();

    int m_mode = -1;
    ReportConditions m_cond;
    bool m_panelShown = false;

    QToolButton* m_btnCollect = nullptr;
    QMenu* m_levelMenu = nullptr;
    QSplitter* m_split = nullptr;
    QWidget* m_plTotal = nullptr;
    QLabel* m_levelCaption = nullptr;
    FooterGrid* m_collectItem = nullptr;
    QStandardItemModel* m_levelModel = nullptr;
    QList<TypeNameRec> m_levels;
    QString m_levelFormat;
};
