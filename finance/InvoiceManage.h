#pragma once

#include "core/reports/LedgerWindow.h"

#include <QDate>

class QDateEdit;
class QPushButton;

// "开票管理": the documents waiting to be invoiced over a period, with what
// was invoiced of each; the invoiced amount of a row is set through
// TFrmInvoiceEdit, and a row opens its source document.
class TFrmInvoiceManage : public LedgerWindow {
    Q_OBJECT
public:
    explicit TFrmInvoiceManage(QWidget* parent = nullptr);

    // The rows of the period the two date fields give; a changed period
    // waits for this.
    void LoadInvoiceList();
    // "修改金额": the focused row's invoiced amount through the dialog.
    void btnModifyMoneyClick();
    // "定位到...": the focused row's source document.
    void OpenSource();

    void LoadLedger() override { LoadInvoiceList(); }
    void ChooseRange() override {}
    QString ExportName() const override;
    QStringList TitleLines() const override;

    QDateEdit* dtpFrom = nullptr;
    QDateEdit* dtpTo = nullptr;
    QPushButton* btnModifyMoney = nullptr;

protected:
    void Locate(int row) override;
    void showEvent(QShowEvent* event) override;

private:
    qint64 rowId(int row) const;

    // The period of the rows shown (the fields may have moved on since).
    QDate m_from;
    QDate m_to;
    bool m_shown = false;
};
