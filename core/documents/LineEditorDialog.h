#pragma once

#include "core/documents/LineOwner.h"
#include "core/platform/Money.h"

#include <QDialog>
#include <QList>

class DropDownEdit;
class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TdmPublic;
class TfmPopupTree;
class TfrmSalePrompt;

// What the line editors of the sales, purchase and stock documents share:
// the product edit with its drop-down and the key the typed text is looked
// up in, the "新增" / "修改" mode with the arrows that step through the
// document's rows, the buttons, and Enter moving on. One working line is
// kept by the editor itself; the document handed in at construction (never
// looked up, may be null) is asked for its rows.
class LineEditorDialog : public QDialog {
    Q_OBJECT
public:
    // A product the typed lookup found.
    struct FoundRow {
        QString id, name, number, unit, specs;
        Money costPrice, sellPrice;
        QString key; // the searched field's value
    };

    ~LineEditorDialog() override;

    int row() const { return m_row; }
    bool isChangeMode() const { return m_change; }

    // true: changing the document's rows ("修改"), false: adding ("新增").
    virtual void SetEditMode(bool change);
    virtual void ClearLine() = 0;
    void moveRow(int step);

    // The controls every editor has, named as the dialogs name them.
    DropDownEdit* pedtDuct = nullptr;
    QButtonGroup* searchField = nullptr;
    QComboBox* cbbUnit = nullptr;
    QLineEdit* cedtPrice = nullptr;
    QLineEdit* cedtNumber = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnDelete = nullptr;
    QToolButton* btnUp = nullptr;
    QToolButton* btnDown = nullptr;
    QRadioButton* rbNew = nullptr;
    QRadioButton* rbChange = nullptr;

    // A stored value with every decimal it has and no trailing zeros: 0.875
    // stays 0.875, 1 shows as 1. The editors never round what is stored.
    static QString plainText(Money value);
    static QString plainText(double value);
    static QString nameWithSpecs(const QString& name, const QString& specs);

protected:
    // Where the typed lookup looks: every product, those with a stock row in
    // the warehouse, or those with stock lines there.
    enum class Stocked { Anywhere, StorageRow, StockLines };

    LineEditorDialog(TdmPublic& dm, LineRows* rows, int defaultKey, QWidget* parent);

    // The key radios ("编号", "名称", "助记码") in a row of their own.
    QHBoxLayout* keyRow() const { return m_keyRow; }
    // Up, down, confirm, delete and close in a row.
    QHBoxLayout* standardButtonRow(QPushButton* confirm) const;
    // The mode radios after "选择模式：".
    QHBoxLayout* modeRow() const { return m_modeRow; }

    // The mode radios and the change-only buttons without acting on the radio.
    void showChangeMode(bool change);
    // Shows the row: the document shows it (and hands it to the editor).
    virtual void showRow(int row);
    void showNeighbours(LineRows::Neighbours neighbours);
    // Deletes the row being changed and shows the one before it (or the
    // first, when the window says so), or goes back to adding.
    void deleteCurrentRow();
    bool refuse(const QString& text, QWidget* focus);

    // The typed product text looked up at the start of the chosen key: one
    // hit or an exact one is taken, otherwise openList() shows the choice.
    void searchTyped(Stocked stocked, const QString& placeId);
    virtual void takeFound(const FoundRow& row) = 0;
    // The editor's own name for the typed lookup, run when the product edit
    // is left or Enter is pressed in it after typing.
    virtual void lookupTyped() = 0;
    // No product or several start with the text (`prefix` empty for none).
    virtual void openList(const QString& prefix);
    // The searched column of the chosen key.
    QString keyColumn() const;

    // The batch picker of the product in the warehouse (may be empty);
    // false when no product is chosen yet or nothing was picked.
    bool pickBatch(TfrmSalePrompt& prompt, int kind, const QString& productId,
                   const QString& placeId);

    bool eventFilter(QObject* watched, QEvent* event) override;

    TdmPublic& m_dm;
    LineRows* m_rows;
    TfmPopupTree* m_products = nullptr;
    int m_row = -1;
    bool m_change = false;
    // The product text was typed since a product was taken.
    bool m_typed = false;
    // The mode radio acts only once the editor was set up for its document.
    bool m_armed = false;
    // Deleting the first row shows the next one instead of going back to adding.
    bool m_stayOnFirstRow = false;
    // "+" moves the focus back.
    bool m_plusGoesBack = true;

private:
    QHBoxLayout* m_keyRow = nullptr;
    QHBoxLayout* m_modeRow = nullptr;
};
