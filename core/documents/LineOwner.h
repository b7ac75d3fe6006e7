#pragma once

// What a line editor needs of the document it edits for: rows are visible
// rows (lines not marked deleted), from 0.
class LineRows {
public:
    struct Neighbours {
        bool prior = false;
        bool next = false;
    };
    virtual ~LineRows() = default;
    virtual void DeleteLine(int row) = 0;
    // Shows the row in the document (and hands it to the open editor, where
    // the document does so); answers whether rows exist before and after it.
    virtual Neighbours ShowLine(int row) = 0;
    virtual int LineCount() const = 0;
    // False when the document will not let the row go (and said why); asked
    // before the editor deletes it.
    virtual bool MayDeleteLine(int row) {
        (void)row;
        return true;
    }
    // The row focused in the document; -1 when there is none.
    virtual int CurrentLine() const { return -1; }
};

// A document that takes finished lines of one kind from its line editor.
template <class Line> class LineOwner : public LineRows {
public:
    // False when the document refused the line (and said why).
    virtual bool AddLine(const Line& line) = 0;
    virtual bool ChangeLine(int row, const Line& line) = 0;
};
