/*
 * Stores verified pass packages as files under the application's Passes folder, one file per type
 * identifier and serial number. Each pass is read back through PassPackage::read, so every load is
 * verified again against the trusted certificate set at that time. passPath() turns the two
 * identifiers into a file path only when both are plain names; addPass() and
 * passWithTypeIdentifier() fail whenever it returns empty.
 */
#include "PassLibrary.h"

#include "ApplicationHome.h"
#include "SharedInstances.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

PassLibrary &PassLibrary::sharedInstance()
{
    return SharedInstance<PassLibrary>::get();
}

PassLibrary::PassLibrary(QObject *parent) : QObject(parent) { }

QString PassLibrary::directory() const
{
    return ApplicationHome::libraryPath() + QStringLiteral("/Passes");
}

bool PassLibrary::isPlainName(const QString &identifier)
{
    // \A and \z anchor the whole string, and the name must be 1 to 200 characters long.
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9._-]{1,200}\\z"));
    // Any ".." inside a name is refused, so "a..b" fails too, not only a parent step. "." alone is
    // refused separately.
    return plain.match(identifier).hasMatch() && !identifier.contains(QLatin1String(".."))
            && identifier != QLatin1String(".");
}

QString PassLibrary::passPath(const QString &passTypeIdentifier, const QString &serialNumber) const
{
    if (!isPlainName(passTypeIdentifier) || !isPlainName(serialNumber))
        return QString();
    const QString base = QDir::cleanPath(directory());
    const QString path = QDir::cleanPath(base + u'/' + passTypeIdentifier + u'/' + serialNumber
                                         + QStringLiteral(".pkpass"));
    // Plain names cannot leave the folder; checked again all the same.
    return path.startsWith(base + u'/') ? path : QString();
}

bool PassLibrary::isPassLibraryAvailable() const
{
    const QString ca = PassPackage::trustedCertificatePath();
    if (ca.isEmpty() || !QFileInfo(ca).isReadable())
        return false;
    const QString folder = directory();
    return ApplicationHome::makeOwnerOnlyDirectory(folder) && QFileInfo(folder).isWritable();
}

bool PassLibrary::containsPass(const QString &passTypeIdentifier, const QString &serialNumber) const
{
    return passWithTypeIdentifier(passTypeIdentifier, serialNumber).has_value();
}

bool PassLibrary::addPass(const PassPackage &pass)
{
    const QString path = passPath(pass.passTypeIdentifier(), pass.serialNumber());
    if (path.isEmpty() || !isPassLibraryAvailable())
        return false;
    if (!ApplicationHome::makeOwnerOnlyDirectory(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the old pass only on commit(), so a failed
    // write leaves the earlier copy intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pass.bytes()) != pass.bytes().size()
        || !file.commit())
        return false;
    emit changed();
    return true;
}

std::optional<PassPackage> PassLibrary::passWithTypeIdentifier(const QString &passTypeIdentifier,
                                                               const QString &serialNumber) const
{
    const QString path = passPath(passTypeIdentifier, serialNumber);
    QFile file(path);
    // A missing file has size 0 and then fails to open. An oversized file is refused before
    // readAll() is called.
    if (path.isEmpty() || QFileInfo(path).size() > PassPackage::kMaximumPackageSize
        || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Verification runs again on each load, so a kept pass is refused once the trusted certificate
    // no longer signs it.
    std::optional<PassPackage> pass = PassPackage::read(file.readAll());
    // A file renamed by hand does not pass for another pass.
    if (pass
        && (pass->passTypeIdentifier() != passTypeIdentifier
            || pass->serialNumber() != serialNumber))
        return std::nullopt;
    return pass;
}
