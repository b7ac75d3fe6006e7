#pragma once

#include "core/documents/ComeInInput.h"
#include "core/documents/SubTableLineWindow.h"
#include "sales/QuoteRules.h"

class QComboBox;
class QLineEdit;
struct TemplateData;

// "报价单": a price offer to a client. Its lines are entered in the purchase
// line editor, arranged without batch and warehouse, whose item field takes
// each line's remark.
class TfrmQuoteBill : public SubTableLineWindow<tagComeInSub, ComeInLineOwner, TfrmComeInInput> {
    Q_OBJECT
public:
    explicit TfrmQuoteBill(QWidget* parent = nullptr);
    ~TfrmQuoteBill() override;

    QuoteDocument& document() { return m_doc; }

    void RefreshLines() override;
    void Print() override;

    tagComeInSub LineOfRow(int row) const override;

    TemplateData printData() const;

protected:
    void buildHeaderExtras(QGridLayout* grid) override;
    void clearHeaderExtras() override;
    void showHeaderExtras() override;
    void readHeaderExtras() override;
    QStringList snapshotExtras() const override;
    void prepareEditor(TfrmComeInInput& editor) override;
    tagComeInSub addedLine(tagComeInSub line) const override;
    tagComeInSub changedLine(const tagComeInSub& current,
                             const tagComeInSub& edited) const override;

private:
    QuoteDocument m_doc;
    QLineEdit* edtRemark = nullptr;
    QComboBox* pedtPayMode = nullptr;
};
