#pragma once

#include "core/documents/ComeInLine.h"
#include "core/documents/DocumentLineList.h"
#include "core/documents/LineGrid.h"
#include "core/documents/SaleLine.h"
#include "core/documents/SubTableWindow.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

#include <QPointer>

// The product of a line, whichever line type it is.
inline const QString& lineProductId(const tagSaleSub& line) {
    return line.Ductid;
}
inline const QString& lineProductId(const tagComeInSub& line) {
    return line.ProductID;
}

// A sub-table document window with its lines of type `Line`, entered in the
// line editor `Editor`, which talks to the window through `Owner`
// (SaleLineOwner or ComeInLineOwner). The row arithmetic, the editor's
// opening and stepping, and the line delete question are here; a member
// says how a line is added and changed and how the grid shows it.
template <class Line, class Owner, class Editor>
class SubTableLineWindow : public SubTableWindow, public Owner {
public:
    using Neighbours = typename Owner::Neighbours;
    using SubTableWindow::SubTableWindow;

    void NewLine() override { openEditor(-1); }
    void EditLine() override {
        const int row = lineGrid()->currentRowIndex();
        if (m_lines->row(row))
            openEditor(row);
    }
    void DeleteFocusedLine() override {
        const int row = lineGrid()->currentRowIndex();
        const Line* line = m_lines->row(row);
        if (line && Prompt::askYesNo(QStringLiteral("是否确认删除商品 [") + lineName(*line) +
                                     QStringLiteral("] 的记录?")))
            DeleteLine(row);
    }

    bool AddLine(const Line& line) override {
        m_lines->append(addedLine(line));
        RefreshLines();
        return true;
    }
    bool ChangeLine(int row, const Line& line) override {
        const Line* current = m_lines->row(row);
        if (!current)
            return false;
        m_lines->change(row, changedLine(*current, line));
        RefreshLines();
        return true;
    }
    void DeleteLine(int row) override {
        m_lines->remove(row);
        RefreshLines();
    }
    Neighbours ShowLine(int row) override {
        if (!m_lines->row(row))
            return {};
        lineGrid()->setCurrentRowIndex(row);
        if (m_editor)
            m_editor->InitEdit(row, LineOfRow(row));
        return {row > 0, row < LineCount() - 1};
    }
    // The editor's view of a row's line.
    virtual Line LineOfRow(int row) const {
        const Line* line = m_lines->row(row);
        return line ? *line : Line{};
    }
    int FindProduct(const QString& productId) const override {
        const QList<Line> rows = m_lines->rows();
        for (int row = 0; row < rows.size(); ++row) {
            if (lineProductId(rows[row]) == productId)
                return row;
        }
        return -1;
    }
    int LineCount() const override { return int(m_lines->rowCount()); }

protected:
    void start(SubTableDocumentBase& document, DocumentLineList<Line>& lines) {
        m_lines = &lines;
        SubTableWindow::start(document);
    }
    // Sets the editor up for this document before a line is handed to it.
    virtual void prepareEditor(Editor& editor) = 0;
    // The editor's new line as the document keeps it: without a stored key.
    virtual Line addedLine(Line line) const {
        line.ID.clear();
        return line;
    }
    // A row's line after the editor changed it (`current` as kept before).
    virtual Line changedLine(const Line& current, const Line& edited) const = 0;
    // The line as the delete question names it.
    virtual QString lineName(const Line& line) const { return line.ProductName; }

private:
    void openEditor(int row) {
        Editor editor(*dmPublic, this, this);
        m_editor = &editor;
        prepareEditor(editor);
        if (row >= 0)
            editor.InitEdit(row, LineOfRow(row));
        ModalRunner::exec(editor);
    }

    DocumentLineList<Line>* m_lines = nullptr;
    QPointer<Editor> m_editor;
};
