#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// A desktop session ends its programs with a signal (hang-up, terminate, or interrupt from the
// terminal). Caught, it quits the event loop, so that the application terminates as it would
// when closed: what it records and trims at termination is done. A second signal of any of these
// while quitting ends the process at once, as it would have without this; a signal the program
// was started with ignored stays ignored.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // From then on, for as long as the returned object lives; the signals then do what they did
    // before. Null where they cannot be caught, and while another object watches them.
    static std::unique_ptr<TerminationSignals> quitOnTermination();
    ~TerminationSignals() override;

private:
    TerminationSignals() = default;
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
