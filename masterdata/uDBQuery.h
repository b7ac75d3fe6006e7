#pragma once

#include "masterdata/DBQryFilter.h"
#include "masterdata/QryConditionRow.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

class QButtonGroup;
class QPushButton;
class QStackedWidget;

// A record of page 80's pick lists: the ID and the name shown.
struct QryRecord {
    QString id;
    QString name;
};

// The filter dialog "订单查询": one notebook page of conditions per kind of
// document; its OK button narrows the list window that opened it to the
// documents that meet the ticked conditions.
class TfrmDBQry : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDBQry(QWidget* parent = nullptr);
    ~TfrmDBQry() override;

    // The list window to reload; without one, the active list window.
    void setListWindow(QWidget* list) { m_list = list; }
    QWidget* listWindow() const { return m_list; }

    Q_INVOKABLE void SetPage(int page);
    Q_INVOKABLE bool ValidatePage(int page);
    void FormCreate();
    void FormClose();
    static void ClearRecordList(std::vector<std::unique_ptr<QryRecord>>& list);

    int page() const { return m_page; }
    QStackedWidget* Notebook1 = nullptr;
    // The rows of a page's conditions, in the page's order.
    const std::vector<std::unique_ptr<QryConditionRow>>& rows(int page) const;
    QryConditionRow* row(int page, int index) const;
    // The chosen item of the page's date-column radio group (0 without one).
    int dateColumn(int page) const;
    QButtonGroup* dateGroup(int page) const { return m_dateGroups.value(page); }
    QPushButton* okButton(int page) const { return m_okButtons.value(page); }
    QPushButton* cancelButton(int page) const { return m_cancelButtons.value(page); }
    // The filter the page's inputs give now.
    QryFilter filterOf(int page) const;

    // The four ID lists, one entry per pick-list entry, in the same order.
    QStringList ManIDs, ClientIDs, PlaceIDs, BankIDs;
    // Page 80's records.
    std::vector<std::unique_ptr<QryRecord>> PlaceRecords, OrgRecords, ManRecords;

public slots:
    void cbO_OrderClick();
    void cbO_ProductClick();
    void cbI_NoClick();
    void cbI_ProductIDClick();
    void cbP_PayNoClick();
    void cbR_RecNoClick();
    void cbRP_RecNOClick();
    void cbRP_PlaceClick();
    void cbC_ChkClick();
    void cbM_MoveNoClick();
    void cbIO_OrderClick();
    void cbIO_ProductIDClick();
    void cbOO_OrderClick();
    void cbOO_ProductIDClick();
    void cbSB_OrderClick();
    void cbSBS_NOClick();
    void cbCB_OrderClick();
    void cbCBS_ProductIDClick();
    void cbD_OrderClick();
    void cbT_OrderClick();
    void Reject_IDClick();
    void cbbQ_NoClick();
    void cbQS_DuctNoClick();

    void btnO_YesClick();
    void btnOS_YesClick();
    void btnI_YesClick();
    void btnI_Yes1Click();
    void btP_OKClick();
    void btR_OKClick();
    void btRP_OKClick();
    void btRP_OK1Click();
    void btC_OKClick();
    void btM_OkClick();
    void btIO_OKClick();
    void btIO_OK1Click();
    void btOO_OKClick();
    void btOO_OK1Click();
    void btCB_OKClick();
    void btCBS_OKClick();
    void btSB_OKClick();
    void btSBS_OKClick();
    void btD_OKClick();
    void btT_OKClick();
    void btnQ_OKClick();
    void btnQS_OKClick();
    void btn_RejectClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void buildPage(const QryPage& page);
    void fillPickLists(const QryPage& page);
    void fillRow(QryConditionRow& row);
    void fillLossLists(const QryPage& page);
    void enableEditors(int page);
    void confirm(int page);
    bool reload(int mode, const QryFilter& filter);

    QHash<int, int> m_index; // page number -> notebook index
    std::map<int, std::vector<std::unique_ptr<QryConditionRow>>> m_rows;
    QHash<int, QButtonGroup*> m_dateGroups;
    QHash<int, QPushButton*> m_okButtons;
    QHash<int, QPushButton*> m_cancelButtons;
    QPointer<QWidget> m_list;
    int m_page = -1;
    bool m_closed = false;
};
