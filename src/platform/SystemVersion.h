#pragma once

#include <QString>

// The operating system's version as the platform reports it ("12", "6.0", "5.1.1").
class SystemVersion
{
public:
    static QString current();
    // Reported in place of the platform's answer until cleared with an empty text: the rules
    // that depend on the version can then be shown for any of them.
    static void setOverride(const QString &version);
};
