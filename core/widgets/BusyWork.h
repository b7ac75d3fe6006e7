#pragma once

#include <functional>

// The hourglass for the length of one operation; gone before its result is shown.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs the work on a worker thread under the wait cursor while this thread's
// windows keep painting; clicks and keys wait until the work is done. The work
// touches no widget and no database connection of the calling thread.
void RunWhileBusy(const std::function<void()>& work);
