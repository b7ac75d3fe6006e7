#pragma once

#include "core/documents/DocumentLineList.h"
#include "core/documents/DocumentWindow.h"
#include "core/documents/EarningLine.h"
#include "core/widgets/PrintTemplate.h"
#include "stock/AllocateStore.h"

#include <QHash>

class AllocateProductPicker;
class DropDownEdit;
class QComboBox;
class QDateEdit;
class QLineEdit;

// "费用分摊": expenses (freight, handling) charged to the cost of one product
// in one warehouse. The lines are typed in the income and expense line
// editor, which hands each back through EarningLineOwner.
class TfrmAllocate : public DocumentWindow, public EarningLineOwner {
    Q_OBJECT
public:
    explicit TfrmAllocate(QWidget* parent = nullptr);

    Q_INVOKABLE bool LoadBillByNo(const QString& number);
    void NewBill();
    bool Save();
    void DeleteBill();
    bool ShowPriorNext(int direction);
    // "查看收支费用分类": the type window, for viewing.
    void ShowTypes();
    // The line editor for a new line, or on the focused row.
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();
    void Print();
    bool PrintToPdf(const QString& pdfPath);
    TemplateData printData() const;

    // The line editor's side.
    void AddLine(int state, const QString& typeId, Money amount, const QString& remark) override;
    void ChangeLine(int index, int state, Money amount, const QString& remark,
                    const QString& typeId) override;
    void DeleteLine(int index) override;
    void ShowLines() override;

    // The total of the shown lines, those below 0 counting 0.
    Money Total() const;
    QString typeName(const QString& code) const { return m_typeNames.value(code); }
    const DocumentLineList<EarnSub>& lines() const { return m_lines; }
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
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildCommands();
    void loadPickLists();
    void loadTypeNames();
    bool loadPage(int direction);
    void showBill(const AllocateStore::LoadedAllocation& bill);
    void readHeader();
    bool checkSave();
    void openEditor(bool isNew, int index);
    DocumentSnapshot snapshot() const;

    AllocateHeader m_header;
    DocumentLineList<EarnSub> m_lines;
    QHash<QString, QString> m_typeNames;
    qint64 m_position = 0;
};
