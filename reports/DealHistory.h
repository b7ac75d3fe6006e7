#pragma once

#include "core/reports/LedgerWindow.h"

#include <QDate>

class DateInput;
class QComboBox;

// "经营历程": the documents of a period, of every type or one, oldest
// first; reversed ones are marked "★" in red and left out of the money sum.
// A row opens its document in the document's own window.
class TFrmDealHistory : public LedgerWindow {
    Q_OBJECT
public:
    explicit TFrmDealHistory(QWidget* parent = nullptr);

    // The list of the period and type the fields give; a changed type or
    // period waits for this.
    void LoadHistory();
    void LoadLedger() override { LoadHistory(); }
    void ChooseRange() override {}
    QString ExportName() const override;
    QStringList TitleLines() const override;

    // The most documents one list holds: the newest of the period and type.
    static constexpr int MostRows = 10000;

    DateInput* dtpFrom = nullptr;
    DateInput* dtpTo = nullptr;
    QComboBox* pedtType = nullptr;

protected:
    void Locate(int row) override;

private:
    QDate m_from;
    QDate m_to;
};
