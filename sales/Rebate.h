#pragma once

#include "sales/RebateRules.h"

#include <QDialog>
#include <QWidget>

class LineGrid;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TdmPublic;

// "折扣设置窗口": every discount and special-price rule, with new, change,
// delete, export, preview and print.
class TfrmRebate : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRebate(QWidget* parent = nullptr);

    Q_INVOKABLE void LoadRules();
    void tbNewClick();
    void tbEditClick();
    void tbDelRebateClick();
    // Exports the grid to `path` (asks for one when empty); false when nothing was written.
    bool tbSaveToXlsClick(const QString& path = {});
    void tbPreviewClick();

    LineGrid* grid() const { return m_grid; }
    int ruleCount() const;
    // The rule of a grid row, as the editor receives it.
    tagRebate ruleAt(int row) const;
    QString idAt(int row) const;

    static const QString Title;

private:
    TdmPublic& m_dm;
    LineGrid* m_grid;
    QList<QStringList> m_raw; // the stored values of each row, by field
};

// "折扣增加" / "折扣修改": one rule.
class TfrmRebateAdd : public QDialog {
    Q_OBJECT
public:
    TfrmRebateAdd(TdmPublic& dm, TfrmRebate* list, QWidget* parent = nullptr);

    void LoadRule(const tagRebate& rule);
    void setKind(int kind);
    int kind() const;
    void btnOkClick();
    bool isChangeMode() const { return !m_ruleId.isEmpty(); }

    QButtonGroup* kinds = nullptr;
    QComboBox* pedtProduct = nullptr;
    QComboBox* pedtClient = nullptr;
    QLabel* lblClient = nullptr;
    QLineEdit* edtRebate = nullptr;
    QLineEdit* edtSellPrice = nullptr;
    QDateEdit* dateFrom = nullptr;
    QDateEdit* dateTo = nullptr;
    QLineEdit* edtRemark = nullptr;

private:
    void loadLists();
    void clearForNext();

    TdmPublic& m_dm;
    TfrmRebate* m_list;
    QString m_ruleId;
    QStringList m_clients; // "name" items of the client list, with IDs as data
};
