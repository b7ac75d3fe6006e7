#pragma once

#include "core/documents/EarningLine.h"
#include "core/widgets/DropDownEdit.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TdmPublic;

// The drop-down tree of income and expense types under the editor's type
// field. A click or Enter takes the node, Esc closes without a choice.
class EarningTypeTree : public QWidget, public PopupPicker {
    Q_OBJECT
public:
    explicit EarningTypeTree(QWidget* parent = nullptr);

    QTreeWidget* tree() const { return tvExpense; }
    // Takes a node: one below the root gives its code and name, the root clears both.
    void choose(QTreeWidgetItem* item);

    QString chosenText() const override { return m_name; }
    QAbstractItemView* listView() const override;
    bool takeCurrent() override;

    QString chosenCode() const { return m_code; }

private:
    QTreeWidget* tvExpense = nullptr;
    QString m_code;
    QString m_name;
};

// "其他收支编辑": the modal line editor of income and expense lines. It hands
// each line to its owner and stays open for the next one.
class TFrmEarningEdit : public QDialog, public EarningLineEditor {
    Q_OBJECT
public:
    explicit TFrmEarningEdit(QWidget* parent = nullptr);

    void SetOwner(EarningLineOwner* owner) override;
    void InitEdit(bool isNew, int kind, int index) override;
    void SetLine(const QString& typeId, const QString& typeName, Money amount,
                 const QString& remark) override;

    // The buttons' work.
    void btnOkClick();
    void btnDeleteClick();
    // Leaving the type field: the node whose code is the chosen type or the typed text.
    void MatchTypedType();

    QString typeId() const { return m_typeId; }
    bool changeMode() const;
    int index() const { return m_index; }

    DropDownEdit* cbbType = nullptr;
    EarningTypeTree* types = nullptr;
    QLineEdit* dxMoney = nullptr;
    QLineEdit* moAbout = nullptr;
    QRadioButton* rbNew = nullptr;
    QRadioButton* rbChange = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void setType(const QString& code, const QString& name);
    void updateButtons();
    // The typed amount; nullopt when the text is no number.
    std::optional<Money> typedAmount() const;

    TdmPublic& m_dm;
    EarningLineOwner* m_owner = nullptr;
    QString m_typeId;
    QString m_typeName;
    int m_index = 0;
    bool m_isNew = true;
    // The line's amount and the text it was shown as: the display format may
    // round it, so an amount left as shown keeps its cents.
    Money m_shownAmount;
    QString m_shownText;
};
