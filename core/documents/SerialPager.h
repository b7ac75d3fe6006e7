#pragma once

#include <QString>
#include <optional>

class TdmPublic;

// Where a paged window's stored documents live: the table and the key that
// grows with every new document (the serial WholeNo, or the row ID). Several
// rows may share a key (one row per line): paging meets each key once.
struct PagingSource {
    QString table;     // from the window's code, never from input
    QString keyColumn; // likewise
    // Reversed documents (StrikeFlag 1) are stepped over.
    bool skipReversed = true;
};

// Steps through the stored documents of one table by their key. The first
// step of a window starts above the largest key, so "向前" shows the latest
// document; after that each step goes from the document shown last. A step
// that finds nothing leaves the position where it was.
class SerialPager {
public:
    SerialPager(TdmPublic& dm, PagingSource source);

    // The key of the nearest document before (direction < 0) or after it;
    // nullopt at an end or when the table cannot be read. A key found becomes
    // the position.
    std::optional<qint64> step(int direction);
    // A document was shown by another way (loaded by number, saved): paging
    // goes on from it.
    void placeAt(qint64 key);
    bool started() const { return m_started; }
    qint64 position() const { return m_position; }

private:
    TdmPublic& m_dm;
    PagingSource m_source;
    qint64 m_position = 0;
    bool m_started = false;
};
