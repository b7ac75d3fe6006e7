#pragma once

#include "core/platform/Money.h"

#include <QDialog>
#include <QLabel>

class FooterGrid;
class QComboBox;
class QPushButton;
class QStandardItemModel;
class TdmPublic;

// The "金额:" panel of the approval, which the user can drag aside.
class DragPanel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_grab;
};

// "费用批示": a manager approves or rejects the open claims, each with a
// remark; the decisions are written, all or none, after a signature.
class TfrmApprove : public QDialog {
    Q_OBJECT
public:
    enum Column { ColID, ColState, ColDate, ColMan, ColFee, ColDesc, ColRemark };

    explicit TfrmApprove(QWidget* parent = nullptr);

    // Runs the list with the filters as they stand.
    bool LoadClaims();
    // A row's decision: 0 新增, 1 批准, 2 否决.
    void SetState(int row, int state);
    void SetRemark(int row, const QString& remark);
    int rowCount() const;
    qint64 rowId(int row) const;
    // "金额:" + the approved rows' sum.
    void UpdatePanel();
    // 确定: signature, then the writes; false when nothing was written.
    bool btnOKClick();

    FooterGrid* grid() const { return m_grid; }
    DragPanel* panel() const { return m_panel; }
    QComboBox* cbbType = nullptr;
    QComboBox* cbbKind = nullptr;
    QComboBox* cbbUnit = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void fillFilters();
    int stateOf(int row) const;
    Money feeOf(int row) const;

    TdmPublic& m_dm;
    FooterGrid* m_grid = nullptr;
    QStandardItemModel* m_model = nullptr;
    DragPanel* m_panel = nullptr;
    QList<Money> m_fees;
    bool m_filled = false;
};
