#pragma once

#include <QDialog>

class QButtonGroup;

// "选择分析列": the axis ("横坐标") and the value ("纵坐标") of an analysis chart.
class TfrmSelFengxi : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelFengxi(QWidget* parent = nullptr);

    // 0..7: 商品, 商品分类, 客户, 客户分类, 业务员, 年份, 月份, 天.
    int axis() const;
    // 0..5: 成本价, 销售价, 销售量, 退货量, 销售金额, 毛利.
    int value() const;
    void choose(int axis, int value);

private:
    QButtonGroup* m_axis;
    QButtonGroup* m_value;
};
