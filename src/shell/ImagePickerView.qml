import QtQuick
import QtQuick.Dialogs
import Velari.Shell

// The picker: the camera's view while the camera is the source, else the desktop's file dialog
// on the user's pictures.
Rectangle {
    id: view
    required property VELImagePickerController controller
    readonly property bool fromLibrary: controller.sourceType === VELImagePickerController.PhotoLibrary
    color: "black"

    Loader {
        anchors.fill: parent
        active: !view.fromLibrary
        Component.onCompleted: setSource("CameraCaptureView.qml", { controller: view.controller })
    }

    FileDialog {
        id: library
        objectName: "libraryDialog"
        title: view.controller.title
        currentFolder: view.controller.libraryFolder
        nameFilters: view.controller.nameFilters
        fileMode: FileDialog.OpenFile
        onAccepted: view.controller.pickFile(selectedFile)
        onRejected: view.controller.cancel()
    }
    onFromLibraryChanged: if (fromLibrary) library.open()
    Component.onCompleted: if (fromLibrary) library.open()
    Connections {
        target: view.controller
        function onLibraryRequested() { library.open() }
    }
}
