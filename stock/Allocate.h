#pragma once

#include "core/documents/EarningBillWindow.h"
#include "stock/AllocateStore.h"

class AllocateProductPicker;
class DropDownEdit;
class QComboBox;
class QDateEdit;
class QLineEdit;

// "费用分摊": expenses (freight, handling) charged to the cost of one product
// in one warehouse. The lines are typed in the income and expense line
// editor, which hands each back through EarningLineOwner.
class TfrmAllocate : public EarningBillWindow {
    Q_OBJECT
public:
    explicit TfrmAllocate(QWidget* parent = nullptr);

    void NewBill() override;
    void DeleteBill() override;
    TemplateData printData() const override;

    const DocumentLineList<EarnSub>& lines() const { return m_doc.lines; }
    // Chooses a product of the warehouse's drop-down as a click does.
    bool ChooseProduct(qint64 productId);

    QLineEdit* edtNo = nullptr;
    QDateEdit* edtDate = nullptr;
    QComboBox* cbbPlace = nullptr;
    DropDownEdit* pedtProduct = nullptr;
    AllocateProductPicker* products = nullptr;
    QLineEdit* edtTotal = nullptr;
    QComboBox* pedtMan = nullptr;
    QLineEdit* edtRemark = nullptr;

protected:
    DocumentLineList<EarnSub>& earningLines() override { return m_doc.lines; }
    const DocumentLineList<EarnSub>& earningLines() const override { return m_doc.lines; }
    // The allocation charges expenses only.
    int lineKind() const override { return 0; }
    DocumentSnapshot snapshot() const override;
    void readHeader() override;
    void showLoaded() override;
    bool headerKey(QObject* watched, QKeyEvent* key) override;

private:
    void buildHeader();
    void loadPickLists();
    bool loadPage(int direction);

    AllocateDocument m_doc;
    qint64 m_position = 0;
};
