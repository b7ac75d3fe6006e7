#pragma once

#include "core/documents/DocumentLineList.h"
#include "core/documents/EarningLine.h"
#include "core/documents/FinanceBillWindow.h"

// A finance bill whose lines are income and expense lines typed in the line
// editor ("TFrmEarningEdit" of the window registry): other income and
// expenses, the expense allocation. It shows the lines as "收支类别 摘要 金额"
// with the count and the total in the footer (and the total in the header
// field the bill names), offers the delete and line commands and the type
// window for viewing, and is the editor's EarningLineOwner.
class EarningBillWindow : public FinanceBillWindow, public EarningLineOwner {
    Q_OBJECT
public:
    virtual void DeleteBill() = 0;
    // "查看收支费用分类": the type window, for viewing.
    void ShowTypes();
    // The line editor for a new line, or on the focused row.
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();

    // The line editor's side.
    void AddLine(int state, const QString& typeId, Money amount, const QString& remark) override;
    void ChangeLine(int index, int state, Money amount, const QString& remark,
                    const QString& typeId) override;
    void DeleteLine(int index) override;
    void ShowLines() override;

    // The total of the shown lines, those below 0 counting 0.
    Money Total() const;
    QString typeName(const QString& code) const;

protected:
    EarningBillWindow(const QString& caption, const QString& printTemplate, QWidget* parent);

    virtual DocumentLineList<EarnSub>& earningLines() = 0;
    virtual const DocumentLineList<EarnSub>& earningLines() const = 0;
    // The types the editor offers: 1 income, 0 expense.
    virtual int lineKind() const = 0;
    // The editor as the registry makes it; a window may make its own when the registry cannot.
    virtual QWidget* createLineEditor();
    // The mark the editor gets as its "Tag" property (0: none).
    void setEditorTag(int tag) { m_editorTag = tag; }
    // The header field that shows the total.
    void setTotalField(QLineEdit* field) { m_totalField = field; }
    void loadTypeNames();
    void addEditCommands(const FinanceCommandNames& names) override;
    // The lines as the snapshot compares them and as the printed form lists them.
    QList<QStringList> lineSnapshot() const;
    QList<PrintValues> linePrintRows() const;

private:
    void openEditor(bool isNew, int index);

    QHash<QString, QString> m_typeNames;
    QLineEdit* m_totalField = nullptr;
    int m_editorTag = 0;
};
