#pragma once

#include "core/documents/LineEditorDialog.h"
#include "core/ledger/MyDataStruct.h"

class QComboBox;
class QPushButton;

// A bill whose component lines the editor hands back; rows are visible rows.
using RecPrdtLineOwner = LineOwner<tagRecPrdt>;

// "组装记录编辑": the modal dialog in which the component lines of the
// assembly bill are entered and changed, one after the other. Products are
// only those stocked in the bill's warehouse.
class TfrmRecPrdtInput : public LineEditorDialog {
    Q_OBJECT
public:
    TfrmRecPrdtInput(TdmPublic& dm, RecPrdtLineOwner* owner, QWidget* parent = nullptr);
    ~TfrmRecPrdtInput() override;

    // Kind 5 is the assembly bill; the warehouse is fixed to the bill's.
    void InitNew(int kind, const QString& placeId);
    void InitEdit(int row, const tagRecPrdt& line);
    // Looks up the typed product text in the chosen key among the
    // warehouse's products: one hit or an exact one is taken, otherwise the
    // drop-down opens.
    void FindProduct();
    void TakeProduct(const QString& id, const QString& number, const QString& name,
                     const QString& specs, const QString& unit, Money costPrice);
    void ClearLine() override;
    void btnYesClick();
    void btnDeleteClick() { deleteCurrentRow(); }

    const tagRecPrdt& line() const { return m_line; }

    // The controls, named as the dialog names them (tests fill them).
    QComboBox* cbPlace = nullptr;
    QPushButton* btnYes = nullptr;

protected:
    void takeFound(const FoundRow& row) override;
    void lookupTyped() override { FindProduct(); }
    void openList(const QString& prefix) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void loadPlaces();
    void productPicked(bool accepted);
    void rebuildUnits(Money price);
    // The filter of the drop-down: the warehouse's products, and the last typed prefix.
    void loadDropDown();

    RecPrdtLineOwner* m_owner;
    tagRecPrdt m_line;
    QString m_placeId;
    QString m_prefix;
    bool m_picked = false;
};
