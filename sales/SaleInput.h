#pragma once

#include "core/documents/LineEditorDialog.h"
#include "core/documents/SaleLine.h"

class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;

// "销售记录编辑": the one dialog in which the lines of the four sales
// documents are entered and changed. Mode 0 sales order, 1 sales bill, 2
// sales return, 3 cash sale. It hands finished lines to its document through
// the SaleLineOwner interface and stays open for the next line.
class TfrmSaleInput : public LineEditorDialog {
    Q_OBJECT
public:
    TfrmSaleInput(TdmPublic& dm, SaleLineOwner* owner, QWidget* parent = nullptr);
    ~TfrmSaleInput() override;

    void InitNew(const QString& clientId, const QString& placeId, int mode);
    void InitEdit(int row, const tagSaleSub& line);
    void ClearLine() override;
    // The typed product text looked up in the chosen search field.
    void SearchProduct();
    // Takes a product (as the drop-down or the typed search found it).
    struct ProductRow {
        QString id, name, number, unit, specs;
        Money sellPrice, costPrice;
    };
    void TakeProductRow(const ProductRow& row, bool fromDropDown);
    void LookupRebate();
    // The batch button: the product's open batches (kind 6) or, in mode 2, its sales (kind 7).
    void ChooseBatch();
    void btnYesClick();
    void btnDeleteClick() { deleteCurrentRow(); }

    const tagSaleSub& line() const { return m_line; }
    int mode() const { return m_mode; }

    // The controls, named as the dialog names them (tests fill them).
    QDoubleSpinBox* dxedtTaxRate = nullptr;
    QLineEdit* cedtRebate = nullptr;
    QLineEdit* edtBatchNo = nullptr;
    QToolButton* btnBatch = nullptr;
    QLineEdit* edtVildDate = nullptr;
    QLineEdit* number1 = nullptr;
    QPushButton* btnYes = nullptr;

protected:
    void takeFound(const FoundRow& row) override;
    void lookupTyped() override { SearchProduct(); }
    // Several products start with the text, none is it: the list of those.
    void openList(const QString& prefix) override;

private:
    void build();
    void productPicked(bool accepted);
    void showProductText();
    void rebuildUnits();
    void updatePieces();

    // An order line has no batch, date or pieces: their rows go, 数量 moves up.
    void arrangeForMode(bool batches);

    SaleLineOwner* m_owner;
    tagSaleSub m_line;
    QGridLayout* m_grid = nullptr;
    QLabel* m_batchLabel = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_numberLabel = nullptr;
    QLabel* m_piecesLabel = nullptr;
    int m_mode = 1;
    QString m_clientId;
    QString m_placeId;
    // What the list the typed lookup opens starts with (empty: any).
    QString m_listPrefix;
};
