#pragma once

#include <QWidget>

class FooterGrid;
class PagedQueryModel;
class QComboBox;
class QLabel;
class QToolButton;
class TfrmProgress;

// "仓储费用计算": the storage cost of one warehouse over one month, computed
// day by day from the stock lines and kept in TabStoreCost.
class TfrmStoreCost : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStoreCost(QWidget* parent = nullptr);

    // Shows the stored rows of the picked month and warehouse.
    Q_INVOKABLE void LoadMonth();
    // "设月初值": after the question, the picked month starts again from the
    // stock on hand.
    void SetMonthStartClick();
    // "计算仓储费用": the range dialog, then the computation with its progress window.
    void ComputeClick();
    void ExportClick();
    void PreviewClick();
    void PrintClick();

    // month text + " , " + warehouse text + " 费用计算表"
    QString ReportTitle() const;

    FooterGrid* grid() const { return m_grid; }
    PagedQueryModel* model() const { return m_model; }
    QComboBox* monthBox() const { return m_months; }
    QComboBox* placeBox() const { return m_places; }
    QLabel* promptPanel() const { return m_prompt; }
    QToolButton* button(const QString& name) const;

signals:
    // The progress window of a computation, just shown.
    void progressShown(TfrmProgress* progress);

private:
    void buildLayout();
    void loadPlaces();

    FooterGrid* m_grid = nullptr;
    PagedQueryModel* m_model = nullptr;
    QComboBox* m_months = nullptr;
    QComboBox* m_places = nullptr;
    QLabel* m_prompt = nullptr;
};
