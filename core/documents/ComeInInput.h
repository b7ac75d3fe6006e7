#pragma once

#include "core/documents/ComeInLine.h"
#include "core/documents/LineEditorDialog.h"
#include "core/pickers/PickerFilter.h"

#include <QList>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QToolButton;

// How the line editor looks and checks for one kind of purchase or stock
// document. Outgoing kinds issue every line from a batch, so their batch can
// only be picked, never typed.
struct ComeInEditorMode {
    int mode = 2;
    QString caption;
    bool taxShown = true;
    bool batchShown = true;       // batch and valid date
    bool batchTyped = true;       // false: the batch comes from the pick list only
    bool checksBatchFree = false; // the quantity must fit the picked batch's free quantity
};

// The editor's modes: 1 purchase order, 2 goods receipt, 3 purchase return,
// 4 goods-in, 7 transfer, 8 requisition, 9 material return, 11 stock loss.
// An unknown mode edits as the goods receipt.
const ComeInEditorMode& ComeInEditorModeOf(int mode);

// "商品记录编辑": the one dialog in which the lines of the purchase and stock
// documents are entered and changed. It keeps one working line and hands it
// to the owner handed in at construction (never looked up); while adding it
// stays open for the next line, while changing it steps through the owner's
// rows. Without an owner it edits but hands nothing over.
class TfrmComeInInput : public LineEditorDialog {
    Q_OBJECT
public:
    TfrmComeInInput(TdmPublic& dm, ComeInLineOwner* owner, QWidget* parent = nullptr);
    ~TfrmComeInInput() override;

    // Prepares adding; every owner calls it first, also before InitEdit. The
    // warehouse (may be empty) limits the product and batch lists.
    void InitNew(const QString& placeId, int mode);
    // Prepares changing the row from a copy of its line.
    void InitEdit(int row, const tagComeInSub& line);
    void ArrangeForMode(int mode);
    void ClearLine() override;
    // The typed product text looked up in the field the lookup radio names.
    void LookupProduct();
    struct FoundProduct {
        QString id, name, number, unit, specs;
        Money costPrice;
    };
    // A product found from the typed text; another product drops the old source and batch too.
    void TakeFoundProduct(const FoundProduct& product);
    // A product taken from the drop-down: another product drops the old source and batch.
    void TakeDropDownProduct(const FoundProduct& product);
    void BuildUnitList();
    void SetEditMode(bool change) override;
    void ShowRow(int row);
    // The checks before a line is handed over; false when one refused (and said why).
    bool ValidateLine();
    void btnOKClick();
    void btnDeleteClick();
    void ChooseBatch();

    const tagComeInSub& line() const { return m_line; }
    int mode() const { return m_mode.mode; }
    bool isChanging() const { return m_change; }
    const PickerFilter& productFilter() const { return m_filter; }
    const QList<PriceRec>& units() const { return m_units; }

    // The controls, named as the dialog names them (tests fill them).
    QButtonGroup* rgSearch = nullptr; // the lookup key radios
    QLabel* lblTaxRate = nullptr;
    QLineEdit* dxedtTaxRate = nullptr;
    QLabel* lblBatch = nullptr;
    QLineEdit* edtBatchNo = nullptr;
    QToolButton* btnBatch = nullptr;
    QLabel* lblVildDate = nullptr;
    QDateEdit* edtVildDate = nullptr;
    QLineEdit* edtItemNo = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void showRow(int row) override;
    void takeFound(const FoundRow& row) override;
    void lookupTyped() override { LookupProduct(); }
    void openList(const QString& prefix) override;

private:
    // Drops the line's source line, source document and batch.
    void forgetSource();
    void build();
    void productPicked(bool accepted);
    void showProductText();
    PickerFilter stockedFilter() const;

    ComeInLineOwner* m_owner;
    ComeInEditorMode m_mode;
    tagComeInSub m_line;
    QList<PriceRec> m_units;
    PickerFilter m_filter;
    QString m_placeId;
};
