#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class TdmPublic;

// "增加报销费用记录": enters expense claims one after another; each saved
// claim starts the next with a fresh number.
class TfrmTransportAdd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTransportAdd(QWidget* parent = nullptr);

    // Closing the type drop-down on a node: a type below the root is taken,
    // the root or no node clears the type.
    void ChooseType(QTreeWidgetItem* node);
    // The node of a type ID, null when there is none.
    QTreeWidgetItem* typeNode(const QString& id) const;
    QString typeId() const { return m_typeId; }
    // 确定: checks and writes; false when refused or not written.
    bool btnOKClick();
    // 0 internal (organisations), 1 external (clients and suppliers).
    void SetKind(int kind);

    QLineEdit* edtNo = nullptr;
    QDateEdit* dtpDate = nullptr;
    QLineEdit* edtType = nullptr;
    QToolButton* btnType = nullptr;
    QComboBox* cbbKind = nullptr;
    QComboBox* cbbUnit = nullptr;
    QComboBox* cbbMan = nullptr;
    QLineEdit* edtDesc = nullptr;
    QLineEdit* edtFee = nullptr;
    QTreeWidget* tvType = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTree();
    void fillUnits();
    void resetForNew();
    void dropTree();

    TdmPublic& m_dm;
    QString m_typeId;
};
