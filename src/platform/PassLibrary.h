#pragma once

#include "PassPackage.h"

#include <QObject>
#include <QString>

#include <optional>

// The passes the user added, each kept whole as received under the application home's
// "Passes" folder, one file per type identifier and serial number.
class PassLibrary : public QObject
{
    Q_OBJECT

public:
    static PassLibrary &sharedInstance();
    explicit PassLibrary(QObject *parent = nullptr);

    // Passes can be verified (a trusted pass certificate is set) and kept (the folder can be
    // written).
    bool isPassLibraryAvailable() const;
    bool containsPass(const QString &passTypeIdentifier, const QString &serialNumber) const;
    // Keeps the package, replacing an earlier one of the same pass. False when it cannot be kept
    // or its identifiers cannot name a file.
    bool addPass(const PassPackage &pass);
    // The kept pass, read and verified again; none when absent or no longer valid.
    std::optional<PassPackage> passWithTypeIdentifier(const QString &passTypeIdentifier,
                                                      const QString &serialNumber) const;

    QString directory() const;
    // True when the identifier can be part of a file name as it is: a plain name of letters,
    // digits, '.', '_' and '-', never "." or "..".
    static bool isPlainName(const QString &identifier);

signals:
    void changed();

private:
    // The pass's file; empty when an identifier is not a plain name.
    QString passPath(const QString &passTypeIdentifier, const QString &serialNumber) const;
};
