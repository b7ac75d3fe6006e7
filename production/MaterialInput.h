#pragma once

#include "core/documents/LineEditorDialog.h"
#include "core/ledger/MyDataStruct.h"

class QPushButton;

// A bill of materials that takes the material lines its dialog hands back.
using MaterialLineOwner = LineOwner<tagRecPrdt>;

// "新增明细" / "修改明细": one material of a bill of materials and the whole
// quantity one piece of the finished product takes. In new-line mode the
// dialog stays open for the next line.
class TfrmMaterialInput : public LineEditorDialog {
    Q_OBJECT
public:
    TfrmMaterialInput(TdmPublic& dm, MaterialLineOwner* owner, QWidget* parent = nullptr);

    void InitNew();
    void InitEdit(int row, const tagRecPrdt& line);
    void TakeProduct(const QString& id, const QString& number, const QString& name,
                     const QString& specs, const QString& unit);
    void ClearLine() override;
    // "确定(&S)": the line goes to the bill.
    void btnOkClick();

    const tagRecPrdt& line() const { return m_line; }
    QPushButton* btnOk = nullptr;

protected:
    void takeFound(const FoundRow& row) override;
    void lookupTyped() override;
    void openList(const QString& prefix) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadDropDown();

    MaterialLineOwner* m_owner;
    tagRecPrdt m_line;
    QString m_prefix;
    bool m_picked = false;
};
