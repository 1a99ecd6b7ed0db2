#pragma once

#include "EVBaseViewController.h"

#include <QPointer>
#include <QUrl>

class VELImagePickerController;

// Whoever shows a picker hears what it gave: a picture file, or nothing.
class VELImagePickerDelegate
{
public:
    virtual ~VELImagePickerDelegate() = default;
    // `fromCamera`: the picture was just taken (and saved into the pictures folder).
    virtual void imagePickerDidPick(VELImagePickerController *picker, const QString &path,
                                    bool fromCamera)
            = 0;
    virtual void imagePickerDidCancel(VELImagePickerController *picker) = 0;
};

// The system's image picker on the desktop: the camera through Qt Multimedia when the machine
// has one (a still, with a button that switches to the library), else the desktop's file dialog
// on the user's pictures folder, images only.
class VELImagePickerController : public EVBaseViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that needs a picture")
    Q_PROPERTY(SourceType sourceType READ sourceType NOTIFY sourceTypeChanged)
    Q_PROPERTY(QUrl libraryFolder READ libraryFolderUrl CONSTANT)
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)

public:
    enum class SourceType { PhotoLibrary, Camera };
    Q_ENUM(SourceType)
    static constexpr int kLibraryButtonSide = 30;

    explicit VELImagePickerController(SourceType source, QObject *parent = nullptr);

    static bool isSourceTypeAvailable(SourceType source);
    // The camera when there is one, else the library.
    static SourceType preferredSourceType();

    // The user's pictures ("VELARI_PICTURES" overrides the desktop's folder).
    static QString libraryFolder();
    QUrl libraryFolderUrl() const { return QUrl::fromLocalFile(libraryFolder()); }
    // Where the camera's next shot is saved: the "Velari" folder among the user's pictures.
    Q_INVOKABLE QString nextCameraShotPath() const;
    static QStringList nameFilters();

    SourceType sourceType() const { return m_sourceType; }
    // Not owned; forgotten when its object goes.
    void setDelegate(VELImagePickerDelegate *delegate, QObject *object);

    Q_INVOKABLE void switchToLibrary();
    // The library's choice; a file that is not a local picture is refused with its reason.
    Q_INVOKABLE void pickFile(const QUrl &file);
    // The camera's shot is on disk.
    Q_INVOKABLE void cameraShotSaved(const QString &path);
    Q_INVOKABLE void cameraFailed(const QString &reason);
    Q_INVOKABLE void cancel();
    // What was picked could not be used: the reason shows and the library opens again.
    void pickingFailed(const QString &reason);

signals:
    void sourceTypeChanged();
    void libraryRequested();

private:
    VELImagePickerDelegate *delegate() const;

    SourceType m_sourceType;
    VELImagePickerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
};
