#pragma once

#include "core/documents/LineEditorDialog.h"
#include "stock/PriceChangeStore.h"

class QLineEdit;
class QPushButton;

// The re-pricing bill as its line editor sees it; rows are grid rows. A
// change or delete of a line that a later re-pricing of its product
// overtook is refused by the bill (it says why).
using PriceLineOwner = LineOwner<tabRecPriceControl>;

// "货存调价": the modal dialog in which the lines of the re-pricing bill are
// typed: a product with its stock on hand, current cost and sale price, and
// the new cost.
class TfrmPriceInPut : public LineEditorDialog {
    Q_OBJECT
public:
    TfrmPriceInPut(TdmPublic& dm, PriceLineOwner* owner, QWidget* parent = nullptr);
    ~TfrmPriceInPut() override;

    // Shows a line in change mode (the owner's ShowLine calls it).
    void InitEdit(int index, const tabRecPriceControl& line);
    // Asks the owner to show a line and offers up and down as far as there are lines.
    void ShowLineAt(int index) { showRow(index); }
    void SetEditMode(bool change) override;
    void ClearLine() override;
    // Takes a product with its stock on hand and prices; the new cost starts
    // at the current one. False when there is no such product.
    bool TakeProduct(qint64 productId);
    // Looks the typed text up in the chosen key: one product is taken,
    // several or none open the drop-down.
    void FindProduct();
    void btnYesClick();
    void btnDeleteClick() { deleteCurrentRow(); }

    const tabRecPriceControl& line() const { return m_line; }
    int index() const { return row(); }

    // The controls the re-pricing adds, named as the dialog names them
    // (tests fill them); the product edit is the shared one.
    DropDownEdit* pedtProduct = nullptr;
    QLineEdit* edtCurCost = nullptr;
    QLineEdit* edtSellPrice = nullptr;
    QLineEdit* edtNewCost = nullptr;
    QLineEdit* edtQuantity = nullptr;
    QPushButton* btnYes = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void takeFound(const FoundRow& found) override { TakeProduct(found.id.toLongLong()); }
    void lookupTyped() override { FindProduct(); }

private:
    void build();
    void showLineValues();

    PriceLineOwner* m_owner;
    tabRecPriceControl m_line;
};
