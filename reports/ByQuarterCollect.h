#pragma once

#include <QWidget>

class FooterGrid;
class PagedQueryModel;
class QLineEdit;
class QMenu;
class QToolButton;

// "商品按季销售汇总": every product with its sales amount in each quarter of
// a range of whole years, one column a quarter, from one grouped statement
// over the sales lines (reversed bills count nowhere).
class TfrmByQuarterCollect : public QWidget {
    Q_OBJECT
public:
    explicit TfrmByQuarterCollect(QWidget* parent = nullptr);

    // "重新计算(F5)": the columns and rows of the years in the two fields;
    // a year text of other than four digits, or an end before the start,
    // changes nothing; a range of more years than one list lays out is
    // refused with a message. False then, or when the statement failed.
    bool Recalculate();
    void tbPreviewClick();
    void tbPrintClick();

    QLineEdit* edtFrom = nullptr;
    QLineEdit* edtTo = nullptr;
    QMenu* PmVisible = nullptr;
    FooterGrid* grid() const { return m_grid; }
    PagedQueryModel* model() const { return m_model; }
    // The column of a caption; -1 when none.
    int columnOf(const QString& caption) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildChooser(const QStringList& captions);

    FooterGrid* m_grid = nullptr;
    PagedQueryModel* m_model = nullptr;
};
