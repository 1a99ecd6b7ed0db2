import QtQuick
import QtMultimedia
import Velari.Shell

// The camera's live view with its shutter, and the button that switches to the library.
Item {
    id: view
    required property VELImagePickerController controller

    CaptureSession {
        camera: Camera {
            active: true
            onErrorOccurred: (error, errorString) => view.controller.cameraFailed(errorString)
        }
        imageCapture: ImageCapture {
            id: capture
            onImageSaved: (requestId, path) => view.controller.cameraShotSaved(path)
            onErrorOccurred: (requestId, error, message) => view.controller.cameraFailed(message)
        }
        videoOutput: output
    }
    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }

    Rectangle {
        id: shutter
        objectName: "shutter"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: 64; height: 64; radius: 32
        color: "white"
        border { width: 4; color: "#888888" }
        opacity: capture.readyForCapture ? 1 : 0.5
        MouseArea {
            anchors.fill: parent
            enabled: capture.readyForCapture
            onClicked: capture.captureToFile(view.controller.nextCameraShotPath())
        }
    }
    Image {
        objectName: "libraryButton"
        x: 260
        anchors.verticalCenter: shutter.verticalCenter
        width: 30; height: 30
        source: "image://skin/" + (switcher.pressed ? "ImagePostAlbumActiviatedKey" : "ImagePostAlbumDefaultKey")
        MouseArea {
            id: switcher
            anchors.fill: parent
            anchors.margins: -8
            onClicked: view.controller.switchToLibrary()
        }
    }
}
