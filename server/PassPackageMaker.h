#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

class PassSigner;

// Makes a pass package: pass.json, the pictures, the manifest of their SHA-1 hashes and the
// manifest's detached signature, in one zip.
class PassPackageMaker
{
public:
    using Files = QList<QPair<QString, QByteArray>>;

    // Empty when signing fails.
    static QByteArray make(const QJsonObject &pass, const PassSigner &signer);
    // {"<name>": "<lower-case hex SHA-1>", ...} of the files.
    static QByteArray manifest(const Files &files);
    // The files as a zip archive, in their order; empty when it cannot be written.
    static QByteArray zip(const Files &files);
    // The pass's picture, square, drawn the same way each time.
    static QByteArray picture(int size);
};
