#pragma once

#include "finance/TransportRules.h"

#include <QFrame>

class FooterGrid;
class QStandardItemModel;

// "费用统计表": the amounts of a list summed by one key, with each row's share
// of the total. A click on the amount or share header sorts by amount taken
// to whole cents, the direction flipping with every click.
class ExpenseSummaryPanel : public QFrame {
    Q_OBJECT
public:
    // `amountCaption`: "汇总值" (transport) or "汇总费用" (claims); the
    // total under it is shown in `totalMask`.
    ExpenseSummaryPanel(const QString& amountCaption, const QString& totalMask,
                        QWidget* parent = nullptr);

    void showRows(const QList<SummaryRow>& rows);
    const QList<SummaryRow>& rows() const { return m_rows; }
    void sortByAmount();

    FooterGrid* grid() const { return m_grid; }
    // The texts of a row as shown: key, amount, share.
    QStringList rowTexts(int row) const;

private:
    void fill();

    FooterGrid* m_grid = nullptr;
    QStandardItemModel* m_model = nullptr;
    QList<SummaryRow> m_rows;
    QString m_totalMask;
    bool m_descending = false;
};
