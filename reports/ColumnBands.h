#pragma once

#include "core/widgets/ColumnBand.h"

#include <QList>
#include <QString>
#include <QWidget>

class QTableView;

// A strip of band captions above a grid's header: each band spans a run of
// columns, follows their widths, hiding and the horizontal scroll, and
// leaves out hidden columns.
class ColumnBands : public QWidget {
    Q_OBJECT
public:
    using Band = ColumnBand;
    ColumnBands(QTableView* grid, QList<Band> bands, QWidget* parent = nullptr);

    const QList<Band>& bands() const { return m_bands; }
    // The band a column belongs to; empty when none.
    QString bandOf(int column) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* m_grid;
    QList<Band> m_bands;
};
