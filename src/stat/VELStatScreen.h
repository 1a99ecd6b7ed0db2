#pragma once

#include <QSize>
#include <QString>

#include <functional>

// The main screen's size in pixels, for the device block of every upload. QScreen belongs to the
// main thread: it is read there only, at start-up and whenever the screen changes, and the upload
// thread gets the copy taken last.
class VELStatScreen
{
public:
    // Reads the screen now and follows its changes. Main thread only; elsewhere it does nothing.
    static void track();
    // "<width> x <height>" from the last reading; "0 x 0" before the first or without a screen.
    // Any thread.
    static QString resolution();

    // What reads the screen: the primary screen's size in points, each truncated and multiplied
    // by the screen's scale. Tests replace it; an empty one restores the real reader.
    using Reader = std::function<QSize()>;
    static void setReaderForTesting(Reader reader);
};
