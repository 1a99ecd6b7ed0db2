#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// A desktop session ends its programs with a signal (hang-up, terminate, or interrupt from the
// terminal). Caught, it quits the event loop, so that the application terminates as it would
// when closed: what it records and trims at termination is done. A second signal while
// quitting ends the process at once, as it would have without this.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // From then on, for as long as the returned object lives. Null where the signals cannot be
    // caught; they then end the process as before.
    static std::unique_ptr<TerminationSignals> quitOnTermination();
    ~TerminationSignals() override;

private:
    TerminationSignals() = default;
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
