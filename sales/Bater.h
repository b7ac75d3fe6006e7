#pragma once

#include "core/ledger/MyDataStruct.h"

#include <QDialog>
#include <optional>

class QLabel;
class QTableWidget;
class TdmPublic;

// "选择批次": splits one outgoing stock line over the open batches of its
// product in its warehouse, oldest batch date first.
class TfrmBater : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBater(TdmPublic& dm, QWidget* parent = nullptr);

    // The line to place and its warehouse; fills the grid.
    bool LoadBatches(const StoreDuctRecord& line, const QString& placeId);
    // After OK: one new line per batch with a quantity to issue above 0.
    void GetChosen(StoreDuctRecordList& list) const;

    // Ticking a row: it takes what is still to place (or gives it back).
    void toggle(int row);
    void setIssue(int row, double quantity);
    double toPlace() const { return m_toPlace; }
    int rowCount() const;
    double freeOf(int row) const;
    double issueOf(int row) const;
    // "确定": refuses a quantity to issue that is no number (or is negative)
    // and a row issuing more than its batch holds.
    void confirm();

    enum Column {
        ColId,
        ColBatch,
        ColKind,
        ColDate,
        ColBillNo,
        ColRecDate,
        ColFree,
        ColIssue,
        ColChecked,
        ColCost
    };
    QTableWidget* grid() const { return m_grid; }

private:
    void recount();
    // The quantity typed to issue, read as every number field is.
    std::optional<Money> typedIssue(int row) const;

    TdmPublic& m_dm;
    StoreDuctRecord m_line;
    double m_needed = 0;
    double m_toPlace = 0;
    QTableWidget* m_grid;
    QLabel* m_header;
    bool m_filling = false;
};
