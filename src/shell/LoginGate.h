#pragma once

#include <QObject>
#include <QString>

#include <functional>

// One wait for a login: asks for the login screen and runs its action once, after that login
// succeeded. A login the user cancelled is forgotten, so a later login does not run it; every
// gate waits on its own, so two gates of one screen never drop each other.
class LoginGate : public QObject
{
    Q_OBJECT

public:
    explicit LoginGate(QObject *parent = nullptr);
    ~LoginGate() override;

    // A new wait replaces the gate's earlier one.
    void open(std::function<void()> then, bool backToHotWhenDismiss = false);
    void close();
    bool isWaiting() const { return bool(m_then); }

private:
    std::function<void()> m_then;
};
